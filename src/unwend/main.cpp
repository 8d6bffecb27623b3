// Lists what the install log named on the command line names; the removal comes later.
#include <windows.h>

#include <fstream>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  std::string path = commandLine ? commandLine : "";
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  std::ifstream log(path, std::ios::binary);
  if (!log) {
    MessageBoxA(nullptr, ("Cannot read the install log " + path).c_str(), "Uninstall", MB_OK | MB_ICONERROR);
    return 2;
  }
  std::string text, line;
  while (std::getline(log, line)) text += line + "\n";
  MessageBoxA(nullptr, text.c_str(), "Uninstall", MB_OK);
  return 0;
}
