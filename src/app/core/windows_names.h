// What Windows can hold as a file's name: the rules a product's archive is checked against
// before a setup is built, so that no name fails or lands elsewhere on the user's machine.
#pragma once
#include <string>
#include <string_view>

namespace wendrix {

// Why a stored name (names separated by backslashes) cannot be created on Windows, "" when it
// can: not valid UTF-8, a control character, one of < > : " / | ? *, an empty name, a name
// ending in a dot or a blank, or a device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9,
// with or without an extension).
std::string WindowsNameFault(std::string_view storedName);

}  // namespace wendrix
