// The ftp address that Wendrix.exe was started with.
#pragma once
#include <string>
#include <string_view>

namespace wendrix_product {

// The address in the argument text of the program's command line (the part after the program
// name, as WinMain receives it): the text without leading and trailing blanks, and without one
// pair of double quotes around it, since the shell quotes a path with blanks but not an ftp
// address it substitutes for %1. Empty when no address was given.
std::string FtpAddressFromArguments(std::string_view arguments);

}  // namespace wendrix_product
