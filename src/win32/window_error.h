// A failure of the window layer itself (a class or window the system would not create). Its
// text is always a literal, so it carries no string of its own.
#pragma once
#include <exception>

namespace wendrix::win {

class EWindowError : public std::exception {
 public:
  explicit EWindowError(const char* text) noexcept : text_(text) {}
  const char* what() const noexcept override { return text_; }

 private:
  const char* text_;
};

}  // namespace wendrix::win
