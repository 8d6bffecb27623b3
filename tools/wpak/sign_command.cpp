/*
 * Turns a signing command text into words and runs it on one file. SplitCommandWords does the
 * quoting. The constructor checks once that the words name {in} and {out}, or {file}. Words puts
 * real paths in place of those placeholders, and Sign runs the result through RunProgram. Sign
 * counts a run as good only with exit status 0 and a non-empty target file. Otherwise it removes
 * the signed file, the in-place input and the log, and raises an error carrying the end of the
 * captured output.
 */
#include "sign_command.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wpak {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIn = "{in}";
constexpr std::string_view kOut = "{out}";
constexpr std::string_view kFile = "{file}";
// Error messages keep at most this many characters, taken from the end of the output, with "..."
// in front.
constexpr size_t kShownOutput = 4000;

bool Names(const std::vector<std::string>& words, std::string_view placeholder) {
  for (const std::string& w : words)
    if (w.find(placeholder) != std::string::npos) return true;
  return false;
}

std::string Replaced(std::string word, std::string_view placeholder, const std::string& value) {
  // The search restarts after the inserted value, so a value that itself holds the placeholder is
  // not replaced again. For example, {in} replaced by a{in}b in x{in} gives xa{in}b, and the loop
  // ends.
  for (size_t at = word.find(placeholder); at != std::string::npos; at = word.find(placeholder, at + value.size()))
    word.replace(at, placeholder.size(), value);
  return word;
}

std::string OutputOf(const std::string& log) {
  std::ifstream in(log, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.size() > kShownOutput) text = "..." + text.substr(text.size() - kShownOutput);
  return text.empty() ? "(no output)" : text;
}

}  // namespace

std::vector<std::string> SplitCommandWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word)), word.clear(), inWord = false;
      continue;
    }
    // Set before the quotes are handled, so '' or "" on its own still yields an empty word; a run
    // of blanks yields none.
    inWord = true;
    if (c == '\\') {
      if (++i == text.size()) throw std::invalid_argument("the sign command ends in a backslash");
      // Backslash-newline joins lines and adds nothing; before any other character the backslash
      // adds that character.
      if (text[i] != '\n') word += text[i];
    } else if (c == '\'') {
      const size_t end = text.find('\'', i + 1);
      if (end == std::string::npos) throw std::invalid_argument("the sign command has a ' without its closing '");
      word.append(text, i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) throw std::invalid_argument("the sign command has a \" without its closing \"");
        if (text[i] == '"') break;
        if (text[i] == '\\' && i + 1 < text.size() && std::string_view("\"\\$`\n").find(text[i + 1]) != std::string_view::npos)
          ++i;
        word += text[i];
      }
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  if (words.empty()) throw std::invalid_argument("the sign command is empty");
  return words;
}

TSignCommand::TSignCommand(const std::string& text) : words_(SplitCommandWords(text)) {
  const bool in = Names(words_, kIn), out = Names(words_, kOut);
  inPlace_ = Names(words_, kFile);
  // Exactly one form is allowed: {file} alone, or both {in} and {out}.
  if (inPlace_ && (in || out))
    throw std::invalid_argument("the sign command names {file} and {in}/{out}: give one form");
  if (!inPlace_ && !(in && out))
    throw std::invalid_argument("the sign command must name the file to sign: {in} and {out}, or {file} for a tool "
                                "that signs in place");
}

std::vector<std::string> TSignCommand::Words(const std::string& in, const std::string& out) const {
  std::vector<std::string> words;
  for (const std::string& w : words_)
    words.push_back(inPlace_ ? Replaced(w, kFile, in) : Replaced(Replaced(w, kIn, in), kOut, out));
  return words;
}

void TSignCommand::Sign(const std::string& unsigned_, const std::string& signedFile, const std::string& outputLog) const {
  std::error_code ec;
  // Removing an old signed file first means the check after the run sees only what this run wrote.
  fs::remove(signedFile, ec);
  const std::string target = inPlace_ ? unsigned_ : signedFile;
  const int status = RunProgram(Words(unsigned_, signedFile), outputLog);
  // An empty or missing target fails even with status 0; the error_code overloads keep these
  // checks from throwing.
  const bool wrote = fs::is_regular_file(target, ec) && fs::file_size(target, ec) > 0;
  if (status != 0 || !wrote) {
    // The output is read before the log is removed.
    const std::string output = OutputOf(outputLog);
    fs::remove(signedFile, ec);
    if (inPlace_) fs::remove(unsigned_, ec);
    fs::remove(outputLog, ec);
    throw std::runtime_error(status != 0 ? "the sign command failed with exit status " + std::to_string(status) +
                                               ": " + output
                                         : "the sign command wrote no signed file: " + output);
  }
  fs::remove(outputLog, ec);
  if (inPlace_) {
    // In place, the signed input itself becomes signedFile.
    fs::rename(unsigned_, signedFile, ec);
    if (ec) throw std::runtime_error("cannot rename the signed file: " + ec.message());
  } else {
    // With {in} and {out}, the unsigned input goes once the signed copy exists, so either form
    // leaves only signedFile.
    fs::remove(unsigned_, ec);
  }
}

}  // namespace wpak
