// The lines of the administrator's log (/LOG) that the setup writes itself: the header that
// tells which setup ran where, and one line for each change the installation's journal makes.
// Lines never hold a secret: the account page's password is never passed here, and a switch
// that carries one is masked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/install_scope.h"

namespace wendrix {

// What the log says of the machine; filled in by the Windows layer, made up by the tests.
struct TSetupLogMachine {
  std::string windows;          // "10.0 build 19045, 64-bit"
  bool administrator = false;  // the process runs with administrator rights
  std::string program;         // the setup program's full path
};

// The header: the product and its version, the setup program, its command line, the machine
// (Windows version, the scope installed for, the rights the setup has).
std::vector<std::string> SetupLogHeader(const std::string& productName, const std::string& productVersion,
                                        const std::vector<std::string>& arguments, TInstallScope scope,
                                        const TSetupLogMachine& machine);

// The arguments as one line, each with blanks quoted; the value of a switch that names a
// password is written as "***".
std::string LoggedCommandLine(const std::vector<std::string>& arguments);

// "HKLM", "HKCR" or "HKCU".
const char* RegistryRootName(TRegistryRoot root);

// A value's data as the log shows it: text as it is, a DWORD or QWORD as a number, other data
// as hex bytes (the first 64, then "...").
std::string LoggedValueData(uint32_t type, const std::string& data);

// The exit code with what it means.
std::string ExitCodeLine(int code);

}  // namespace wendrix
