// Reads the entries of the sections after [Setup] into the model, and refuses, with the line,
// every entry the setup could not carry out safely or the uninstaller could not take back.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/install_scope.h"
#include "app/core/setup_sections.h"

namespace wendrix {

enum class TSectionKind { Tasks, Files, Icons, Registry, FileTypes, Environment, Run, UninstallRun };

// The section a "[Name]" line's name opens (any letter case); nullopt for none of these.
std::optional<TSectionKind> SectionKindNamed(std::string_view name);
const char* SectionName(TSectionKind kind);

// One entry line as the configuration gave it.
struct TSectionLine {
  TSectionKind section;
  int number;  // the line's number in the configuration
  std::string text;
};

// The entries, each section's in their order (a section given twice continues). `scope` is the
// configured one: a per-user installation may not write the machine's places. Raises
// ESetupConfigError("line N: [Section] ...") for the first entry at fault.
TSetupSections ReadSetupSections(const std::vector<TSectionLine>& lines, TInstallScope scope);

// The sections as entry lines after [Setup], which ReadSetupSections reads back to the same
// model; "" for none.
std::string WriteSetupSections(const TSetupSections& sections);

}  // namespace wendrix
