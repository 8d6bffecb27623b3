#include "unwend/core/path_list.h"

#include <vector>

#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

std::string_view WithoutTrailingBackslashes(std::string_view entry) {
  while (!entry.empty() && entry.back() == '\\') entry.remove_suffix(1);
  return entry;
}

}  // namespace

bool SameListEntry(std::string_view a, std::string_view b) {
  return SameText(WithoutTrailingBackslashes(a), WithoutTrailingBackslashes(b));
}

std::optional<std::string> WithoutListEntry(std::string_view list, std::string_view entry) {
  // Where each entry starts and ends; n entries have n-1 separators between them.
  std::vector<std::pair<std::size_t, std::size_t>> entries;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    entries.emplace_back(start, end);
    if (end == list.size()) break;
    start = end + 1;
  }
  for (std::size_t i = entries.size(); i-- > 0;) {
    const auto [first, last] = entries[i];
    if (!SameListEntry(list.substr(first, last - first), entry)) continue;
    // The entry goes with one separator: the one before it, or after it when it is the first.
    if (entries.size() == 1) return std::string();
    if (i == 0) return std::string(list.substr(entries[1].first));
    return std::string(list.substr(0, entries[i - 1].second)) + std::string(list.substr(last));
  }
  return std::nullopt;
}

}  // namespace wendrix::unwend
