// Hostile install logs: the reader, the rule that confines each line to its place and the
// removal plan never crash, and a log they accept names nothing outside its places.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "unwend/core/log_path.h"
#include "unwend/core/log_places.h"
#include "unwend/core/removal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendrix::unwend;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const char logPath[] = "C:\\Program Files\\Wendrix\\install.log";
  TShellFolders folders;
  folders.desktop = "C:\\users\\me\\Desktop";
  folders.sendTo = "C:\\users\\me\\SendTo";
  folders.programs = "C:\\users\\me\\Start Menu\\Programs";
  folders.commonDesktop = "C:\\users\\Public\\Desktop";
  folders.commonPrograms = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
  folders.appData = "C:\\users\\me\\AppData\\Roaming";
  folders.localAppData = "C:\\users\\me\\AppData\\Local";
  folders.documents = "C:\\users\\me\\Documents";
  folders.commonAppData = "C:\\ProgramData";
  folders.programFiles = "C:\\Program Files";
  folders.windows = "C:\\windows";
  folders.system = "C:\\windows\\system32";
  const TInstallPlaces places = InstallPlaces(logPath, folders);
  const TInstallLog log = ReadConfinedLog(text, places);
  (void)DescribeProblems(log);
  if (!log.Usable()) return 0;
  const TRemovalPlan plan = PlanRemoval(log, logPath, places.folders.programs, places.folders.commonPrograms);
  for (const std::string& file : plan.files)
    if (PlaceOf(file, places).empty()) std::abort();
  for (const std::string& folder : plan.folders)
    if (PlaceOf(folder, places).empty()) std::abort();
  // The uninstaller runs programs of the destination and the system folder alone.
  for (const TLoggedRun& run : log.runs)
    if (!IsInside(run.program, places.destination) && !IsInside(run.program, places.folders.system)) std::abort();
  return 0;
}
