// The administrator's log of one run of the setup (/LOG): a line for each step, kept only while a
// log is open. Any part of the setup reports through SetupLog() without knowing whether a log is
// wanted; the program opens the log file once it has read its command line and installs the
// writer here. Lines are UTF-8 and never hold a secret.
#pragma once
#include <functional>
#include <string_view>

namespace wendrix {

using TSetupLogWriter = std::function<void(std::string_view line)>;

// Installs the writer of the lines; an empty writer turns the log off.
void SetSetupLogWriter(TSetupLogWriter writer);

// True while a writer is installed (so that costly lines are only made when they are kept).
bool SetupLogOn();

// One step, one line, without the time (the writer adds it).
void SetupLog(std::string_view line);

}  // namespace wendrix
