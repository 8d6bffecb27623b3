#include "progress_bar.h"

#include <cstdio>

#include "console.h"

namespace wpak {
namespace {
constexpr int kBarWidth = 30;
constexpr size_t kLabelWidth = 40;
}  // namespace

ProgressBar::ProgressBar() : enabled_(StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Begin(const std::string& label) {
  if (!enabled_) return;
  // Long names keep their end, where the file name is.
  label_ = label.size() > kLabelWidth ? "..." + label.substr(label.size() - (kLabelWidth - 3)) : label;
  percent_ = -1;
  Update(0);
}

void ProgressBar::Update(int percent) {
  if (!enabled_) return;
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  if (percent == percent_) return;
  percent_ = percent;
  Draw();
}

void ProgressBar::Draw() {
  char bar[kBarWidth + 1];
  const int filled = percent_ * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%% %-*s", bar, percent_, static_cast<int>(kLabelWidth), label_.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::Clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 7 + static_cast<int>(kLabelWidth), "");
  std::fflush(stderr);
  shown_ = false;
  percent_ = -1;
}

}  // namespace wpak
