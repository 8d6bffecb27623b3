// The vendor's signing command of wpak setup --sign: a command text such as
//   osslsigncode sign -certs cert.pem -key key.pem -in {in} -out {out}
// split into words the way a POSIX shell splits them (blanks between words; '...' literal; "..."
// with \ escaping " \ $ `; \ outside quotes escaping the next character), with {in} and {out}
// (the file to sign, the signed file to write) or {file} (a tool that signs in place) replaced
// wherever they stand in a word, and run directly, without a shell: the file names are never
// parsed as shell text.
#pragma once
#include <string>
#include <vector>

namespace wpak {

// The command's words. Raises std::invalid_argument for an unclosed quote, a backslash at the
// end, or no words.
std::vector<std::string> SplitCommandWords(const std::string& text);

class TSignCommand {
 public:
  // Raises std::invalid_argument for text that does not split or names neither {in} and {out}
  // nor {file} (or mixes the two forms).
  explicit TSignCommand(const std::string& text);

  bool InPlace() const { return inPlace_; }
  // The words with the placeholders replaced: {in} and {out}, or {file} (= in).
  std::vector<std::string> Words(const std::string& in, const std::string& out) const;

  // Signs unsigned into signedFile (in place: signs unsigned itself and renames it to
  // signedFile). outputLog receives the command's standard output and error. Raises
  // std::runtime_error naming the exit status and the command's output when it fails or writes
  // no file; nothing is left at signedFile then.
  void Sign(const std::string& unsigned_, const std::string& signedFile, const std::string& outputLog) const;

 private:
  std::vector<std::string> words_;
  bool inPlace_ = false;
};

// Runs words[0] (looked up on the PATH) with the words as its arguments, its standard output
// and error going to the file outputLog; returns its exit status (128 + the signal for a
// command a signal ended). Raises std::runtime_error when it cannot be started.
int RunProgram(const std::vector<std::string>& words, const std::string& outputLog);

}  // namespace wpak
