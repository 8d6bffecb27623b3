// Apart from the other file functions: only wpak reads archives written in a code page.
#include "compress/io/file_system.h"
#include "win32/wide_text.h"

namespace wendrix {

std::string StoredNameAsUtf8(const std::string& name) { return win::Utf8OrAnsi(name); }

}  // namespace wendrix
