// One entry of a configuration section after [Setup], in the form vendors know from setup
// scripts: "Name: value" parameters separated by ";", a value in double quotes where it holds
// ";" or blanks, a quote inside a quoted value written twice:
//
//   Source: "defaults\settings.json"; DestDir: "{userappdata}\Zorbit"; Flags: onlyifdoesntexist
//   Command: """{app}\zorbit.exe"" ""%1"""          gives  "{app}\zorbit.exe" "%1"
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace wendrix {

struct TEntryParameter {
  std::string name;  // as written
  std::string value;  // unquoted
};

// The entry's parameters in their order into `out`; returns why the line is no entry ("" when
// it is one): a parameter without ":", an empty name or parameter, a quoted value not closed or
// followed by more than blanks, a quote inside an unquoted value, a control character in a
// value, a parameter given twice (names compared without regard to case).
std::string ParseSectionEntry(std::string_view line, std::vector<TEntryParameter>& out);

// The value as an entry writes it: quoted (quotes doubled) when it is empty or holds a blank,
// ";" or a quote, as it stands otherwise. ParseSectionEntry reads it back to the same value.
std::string EntryValue(const std::string& value);

// Names compared without regard to ASCII letter case.
bool SameSectionName(std::string_view a, std::string_view b);

}  // namespace wendrix
