#include "progress_bar.h"

#include <algorithm>
#include <cstdio>

#include "console.h"

namespace wpak {
namespace {
constexpr int kBarWidth = 30;
constexpr size_t kLabelWidth = 40;

// One line at a time: standard error is unbuffered, and some runtimes write an unbuffered
// stream's formatted output a character at a time.
template <class... Args>
void Write(const char* format, Args... args) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, format, args...);
  if (n <= 0) return;
  std::fwrite(line, 1, std::min(static_cast<size_t>(n), sizeof line - 1), stderr);
  std::fflush(stderr);
}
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
  Write("\r[%s] %3d%% %-*s", bar, percent_, static_cast<int>(kLabelWidth), label_.c_str());
  shown_ = true;
}

void ProgressBar::Clear() {
  if (!shown_) return;
  Write("\r%*s\r", kBarWidth + 7 + static_cast<int>(kLabelWidth), "");
  shown_ = false;
  percent_ = -1;
}

}  // namespace wpak
