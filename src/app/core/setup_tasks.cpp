/*
 * Holds the product's task choice as one flag per task, in the tasks' order: DefaultTaskChoice
 * makes it from the Unchecked flags or an earlier installation's logged line, ApplyTaskSwitch
 * changes it by /TASKS=, TasksLine writes it for the log, and TaskConditionMet tests an entry's
 * condition against it. Task names match without regard to case.
 */
#include "app/core/setup_tasks.h"

#include <algorithm>
#include <string_view>

#include "app/core/install_log_lines.h"
#include "app/core/setup_command_line.h"
#include "compress/string_list.h"

namespace wendrix {
namespace {

// The task of that name; tasks.size() for none.
size_t TaskIndex(const std::vector<TTaskEntry>& tasks, std::string_view name) {
  for (size_t i = 0; i < tasks.size(); ++i)
    if (SameText(tasks[i].Name, name)) return i;
  return tasks.size();
}

// Trims blanks and drops empty items: " a, ,b" gives "a" and "b".
std::vector<std::string> CommaList(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) items.emplace_back(item);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return items;
}

}  // namespace

std::vector<bool> DefaultTaskChoice(const std::vector<TTaskEntry>& tasks, const std::vector<std::string>& earlierLog,
                                    const std::string& productId) {
  std::vector<bool> choice;
  for (const TTaskEntry& task : tasks) choice.push_back(!task.Unchecked);
  if (LoggedProductId(earlierLog) != productId) return choice;
  for (const std::string& line : earlierLog) {
    // Only the first Tasks line counts and replaces the defaults outright: a task it does not list
    // starts unchosen, and a name it lists that no task has is ignored.
    if (!line.starts_with(kTasksPrefix)) continue;
    std::fill(choice.begin(), choice.end(), false);
    // size - 1 skips the prefix's text without its terminating zero.
    for (const std::string& name : CommaList(std::string_view(line).substr(std::size(kTasksPrefix) - 1))) {
      const size_t index = TaskIndex(tasks, name);
      if (index < tasks.size()) choice[index] = true;
    }
    break;
  }
  return choice;
}

void ApplyTaskSwitch(const std::vector<TTaskEntry>& tasks, const std::vector<std::string>& named,
                     std::vector<bool>& choice) {
  choice.resize(tasks.size());
  for (const std::string& item : named) {
    const bool chosen = !item.starts_with('!');
    const std::string name = chosen ? item : item.substr(1);
    const size_t index = TaskIndex(tasks, name);
    // Items before the unknown one have already changed choice.
    if (index == tasks.size()) throw ESetupCommandLineError("unknown task " + name);
    choice[index] = chosen;
  }
}

std::string TasksLine(const std::vector<TTaskEntry>& tasks, const std::vector<bool>& choice) {
  std::string line = kTasksPrefix;
  bool first = true;
  // With nothing chosen the line is the prefix alone.
  for (size_t i = 0; i < tasks.size() && i < choice.size(); ++i) {
    if (!choice[i]) continue;
    if (!first) line += ',';
    line += tasks[i].Name;
    first = false;
  }
  return line;
}

bool TaskConditionMet(const TTaskCondition& condition, const std::vector<TTaskEntry>& tasks,
                      const std::vector<bool>& choice) {
  if (condition.empty()) return true;
  for (const std::string& name : condition) {
    const size_t index = TaskIndex(tasks, name);
    // A name with no task, or beyond choice's end, counts as unchosen.
    if (index < tasks.size() && index < choice.size() && choice[index]) return true;
  }
  return false;
}

}  // namespace wendrix
