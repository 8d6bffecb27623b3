// The setup's own terminate handler, in place of the runtime's verbose one: a GUI program has
// no console to print the exception's name to, and the verbose handler links the runtime's
// symbol demangler (about 37 KB) into the executable. Every exception is caught in WinMain;
// this runs only if one escapes a destructor or a thread.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
