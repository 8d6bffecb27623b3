/*
 * Holds one process-wide writer, built on first use; SetupLog drops each line while it is empty.
 */
#include "app/core/setup_log.h"

#include <utility>

namespace wendrix {
namespace {

TSetupLogWriter& Writer() {
  static TSetupLogWriter writer;
  return writer;
}

}  // namespace

void SetSetupLogWriter(TSetupLogWriter writer) { Writer() = std::move(writer); }

bool SetupLogOn() { return static_cast<bool>(Writer()); }

void SetupLog(std::string_view line) {
  if (Writer()) Writer()(line);
}

}  // namespace wendrix
