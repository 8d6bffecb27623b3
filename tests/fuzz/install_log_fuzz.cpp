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
  const TInstallPlaces places = InstallPlaces(
      logPath, {"C:\\users\\me\\Desktop", "C:\\users\\me\\SendTo", "C:\\users\\me\\Start Menu\\Programs"});
  const TInstallLog log = ReadConfinedLog(text, places);
  (void)DescribeProblems(log);
  if (!log.Usable()) return 0;
  const TRemovalPlan plan = PlanRemoval(log, logPath, places.links.programs);
  for (const std::string& file : plan.files)
    if (PlaceOf(file, places).empty()) std::abort();
  for (const std::string& folder : plan.folders)
    if (PlaceOf(folder, places).empty()) std::abort();
  return 0;
}
