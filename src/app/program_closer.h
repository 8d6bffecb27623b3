// Running copies of the product on Windows: the process walk and closing of win32/processes.h,
// decided by running_programs.h, each step reported through SetupLog. Restarting uses the
// command line read from each program before it is closed (the Restart Manager is not used).
#pragma once
#include <string>
#include <vector>

#include "app/core/running_programs.h"

namespace wendrix {

// The command line's closing switches, for the wizard's page (the program sets them at start).
extern TCloseApplications CommandLineClosing;
extern bool CommandLineRestartsPrograms;

// The programs whose program file lies below destination, with their command lines.
std::vector<TRunningProgram> ProgramsUsing(const std::string& destination);

// Finds the programs that hold the destination and closes them as the plan says (a program
// still running after the wait is left: the installation meets its files in use). Returns the
// ones to start again at the end (none when the plan does not restart them).
std::vector<TRunningProgram> CloseRunningCopies(const std::string& destination, const TClosePlan& plan,
                                                int timeoutSeconds);

// Starts each program again with its command line, in its program's folder; a program that
// cannot be started is logged and left.
void StartProgramsAgain(const std::vector<TRunningProgram>& programs);

// Restarts the computer (with the shutdown privilege); false when the system refuses.
bool RestartComputer();

}  // namespace wendrix
