// Hostile configurations: the reader of [Setup] and of the sections after it never crashes or
// hangs, and a configuration it accepts is written to a text that reads back to the same model
// (the setup reads what wpak writes, so a round trip that changes anything is a fault), with
// only known constants in its paths and commands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/core/setup_config.h"
#include "app/core/setup_constants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  wendrix::TSetupControl setup;
  try {
    setup = wendrix::ReadSetupConfig(text);
  } catch (const wendrix::ESetupConfigError&) {
    return 0;
  }
  const std::string written = wendrix::WriteSetupConfig(setup);
  std::string again;
  try {
    again = wendrix::WriteSetupConfig(wendrix::ReadSetupConfig(written));
  } catch (const wendrix::ESetupConfigError&) {
    std::abort();  // what was written is refused
  }
  if (again != written) std::abort();
  // Every path and value the reader let through has only known constants.
  for (const wendrix::TFileTypeEntry& type : setup.Sections.FileTypes)
    if (!wendrix::ConstantsFault(type.Command).empty()) std::abort();
  for (const wendrix::TFileEntry& file : setup.Sections.Files)
    if (!wendrix::ConstantsFault(file.DestDir).empty()) std::abort();
  for (const wendrix::TIconEntry& icon : setup.Sections.Icons)
    if (!wendrix::ConstantsFault(icon.Name).empty() || !wendrix::ConstantsFault(icon.Filename).empty()) std::abort();
  return 0;
}
