// The program's arguments as UTF-8, read from the wide command line (the ANSI one cannot hold
// a name outside the code page).
#pragma once
#include <string>
#include <vector>

namespace wendrix::win {

// The arguments after the program's name.
std::vector<std::string> CommandLineArguments();

// The command line's text after the program's name, as it was given (blanks and quotes kept),
// for a program that reads a bare path with blanks as one argument.
std::string CommandLineAfterProgram();

}  // namespace wendrix::win
