// The texts of the language chosen, by id, with English behind it for an id the language lacks.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "messages/message_table.h"

namespace wendrix {

class TMessageCatalog {
 public:
  TMessageCatalog() = default;
  TMessageCatalog(TMessageTable language, TMessageTable fallback)
      : language_(std::move(language)), fallback_(std::move(fallback)) {}

  const TMessageTable& Language() const { return language_; }
  bool RightToLeft() const { return language_.RightToLeft; }

  // The text of `id` with its arguments put in (FormatMessageText); the id itself when neither
  // table has it, so that a missing text shows. In a right-to-left language every argument is
  // wrapped in a first-strong isolate (U+2068 ... U+2069): a path or a product name keeps its
  // own direction inside the sentence.
  std::string Text(std::string_view id, std::initializer_list<std::string_view> arguments = {}) const;

  // A value that stands on a line of its own (a path in a list): isolated as an argument is.
  std::string Value(std::string_view value) const;

 private:
  TMessageTable language_;
  TMessageTable fallback_;
};

}  // namespace wendrix
