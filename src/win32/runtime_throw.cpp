// The C++ runtime raises its own errors (a vector or string grown past its limit, an index out
// of range, a failed allocation) through the std::__throw_* functions. The runtime's versions
// build logic_error and its kin, whose reference-counted strings bring about 25 KB of string
// code into the setup. These definitions take their place at link time: the allocation and cast
// errors are the same classes, the others one class that carries the runtime's text. Every
// function the runtime's object defines is defined here, so that it is never linked as well.
#include <cstdarg>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class TRuntimeFault : public std::exception {
 public:
  explicit TRuntimeFault(const char* text) noexcept : text_(text) {}
  const char* what() const noexcept override { return text_; }

 private:
  const char* text_;  // the runtime passes literals
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_logic_error(const char* text) { throw TRuntimeFault(text); }
void __throw_domain_error(const char* text) { throw TRuntimeFault(text); }
void __throw_invalid_argument(const char* text) { throw TRuntimeFault(text); }
void __throw_length_error(const char* text) { throw TRuntimeFault(text); }
void __throw_out_of_range(const char* text) { throw TRuntimeFault(text); }
// The text is a format; its arguments (the index and the size) are left out.
void __throw_out_of_range_fmt(const char* format, ...) { throw TRuntimeFault(format); }
void __throw_runtime_error(const char* text) { throw TRuntimeFault(text); }
void __throw_range_error(const char* text) { throw TRuntimeFault(text); }
void __throw_overflow_error(const char* text) { throw TRuntimeFault(text); }
void __throw_underflow_error(const char* text) { throw TRuntimeFault(text); }

}  // namespace std
