// A one-line progress bar on standard error, drawn only when standard error is a terminal.
#pragma once
#include <string>

namespace wpak {

class ProgressBar {
 public:
  ProgressBar();
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  bool Enabled() const { return enabled_; }
  // Starts a new item at 0 %.
  void Begin(const std::string& label);
  // Redraws when the percentage moved; values outside 0-100 are clamped.
  void Update(int percent);
  // Removes the bar, so that the next line of output starts clean.
  void Clear();

 private:
  void Draw();

  bool enabled_;
  bool shown_ = false;
  std::string label_;
  int percent_ = -1;
};

}  // namespace wpak
