// The setup only expands its archive. This definition of the engine's dispatch to its
// compressing routines takes the place of the library's (the linker pulls a library member
// only for what is still undefined), so the encoders, tens of kilobytes of a download that
// never compresses, stay out of the program.
#include "compress/exceptions.h"
#include "compress/method/run_method.h"

namespace wendrix {

void CompressWithMethod(TCodingState&, uint8_t) {
  throw EUnableToCompress("This program expands archives only; it cannot compress");
}

}  // namespace wendrix
