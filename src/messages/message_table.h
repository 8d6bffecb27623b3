// A language's message table: the texts a person reads, by id, in one UTF-8 file.
//
//   ; comment
//   [Language]
//   Code=de
//   Name=Deutsch
//   RightToLeft=no
//   [Messages]
//   ButtonNext=&Weiter >
//   FileInUse=Die Datei %1 wird von einem anderen Programm verwendet.
//
// A text is one line: "%n" breaks it, "%1" to "%9" are its arguments, "%%" is a percent sign.
// Blanks around "=" and at the line's ends do not count.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "compress/exceptions.h"

namespace wendrix {

class EMessageTableError : public Exception {
 public:
  using Exception::Exception;
};

struct TMessageTable {
  std::string Code;  // "de", "pt-BR": what /LANG= and Languages= name
  std::string Name;  // the language's own name, for the language dialog
  bool RightToLeft = false;
  std::map<std::string, std::string, std::less<>> Texts;
};

// Raises EMessageTableError "line N: reason" for text that is not UTF-8, a line outside a
// section or of no "Name=value" form, an unknown section or [Language] key, an id given twice,
// an id that is not a name (letters, digits, "_"), a bad argument ("%0", "%a", a lone "%" at
// the end), or a table without Code or Name.
TMessageTable ReadMessageTable(std::string_view text);

// Reads only "Id=Text" lines (a vendor's [Messages.xx] section); the same refusals.
std::map<std::string, std::string, std::less<>> ReadMessageLines(std::string_view text, int firstLine);

// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool ValidUtf8(std::string_view text);

}  // namespace wendrix
