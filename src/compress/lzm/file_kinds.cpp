/*
 * Sorts stored names into file kinds by their extension and scores each place where a solid block
 * could be cut. ExtensionOf takes the upper-cased text after a final dot, KindOfExtension maps it
 * to a kind through fixed lists, and CutPreferences compares each name with the one before it.
 */
#include "compress/lzm/file_kinds.h"

#include <algorithm>
#include <iterator>

namespace wendrix {
namespace {

bool Among(const std::string& ext, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* e) { return ext == e; });
}

}  // namespace

std::string ExtensionOf(const std::string& storedName) {
  // Searching for the dot and both slashes at once ignores dots in directory names: in
  // "dir.v2/readme" the last hit is '/', so there is no extension.
  const size_t dot = storedName.find_last_of(".\\/");
  if (dot == std::string::npos || storedName[dot] != '.') return {};
  std::string ext = storedName.substr(dot + 1);
  // Only ASCII letters are upper-cased, which is what the upper-case lists below expect;
  // "a.Tar.gz" gives "GZ".
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext;
}

TFileKind KindOfExtension(const std::string& ext) {
  // The lists are tried in this order and the first match wins; an extension found in none of
  // them, the empty one included, is Data.
  if (Among(ext, {"A", "O", "OBJ", "LIB", "RLIB"})) return TFileKind::Objects;
  if (Among(ext, {"EXE", "DLL", "SYS", "OCX", "CPL", "SCR", "DRV", "EFI", "PYD", "ACM", "AX", "SO", "DYLIB", "MUI"}))
    return TFileKind::Code;
  if (Among(ext, {"PYC", "PYO", "CLASS"})) return TFileKind::Bytecode;
  if (Among(ext, {"PY", "PYI", "TXT", "MD", "RST", "C", "H", "CPP", "HPP", "CC", "CS", "JS", "TS", "JSON", "XML",
                  "HTML", "HTM", "CSS", "INI", "CFG", "CONF", "TOML", "YAML", "YML", "SH", "BAT", "CMD", "PS1", "PL",
                  "RB", "LUA", "SQL", "CSV", "IN", "TCL", "JAVA", "GO", "RS", "NSI", "ISS", "INF", "REG", "PO", "SVG",
                  "CMAKE", "MK", "AM", "TEX", "LOG", "CSH", "FISH"}))
    return TFileKind::Text;
  if (Among(ext, {"ZIP", "GZ", "TGZ", "BZ2", "XZ", "7Z", "RAR", "CAB", "MSI", "JAR", "WHL", "ZST", "LZ", "LZMA", "PNG",
                  "JPG", "JPEG", "GIF", "WEBP", "MP3", "MP4", "OGG", "OPUS", "FLAC", "WOFF", "WOFF2", "DOCX", "XLSX",
                  "PPTX", "ODT", "EPUB", "APK"}))
    return TFileKind::Packed;
  return TFileKind::Data;
}

std::vector<uint8_t> CutPreferences(const std::vector<std::string>& storedNames) {
  std::vector<uint8_t> worth(storedNames.size(), 0);
  std::string lastExt;
  for (size_t i = 0; i < storedNames.size(); ++i) {
    std::string ext = ExtensionOf(storedNames[i]);
    // Names x.c, y.h, z.h, w.exe give 0, 1, 0, 2: C to H stays Text, H to H repeats, H to EXE
    // changes kind; worth[0] stays 0.
    if (i > 0) worth[i] = KindOfExtension(ext) != KindOfExtension(lastExt) ? 2 : ext != lastExt ? 1 : 0;
    lastExt = std::move(ext);
  }
  return worth;
}

}  // namespace wendrix
