// The product's tasks ([Tasks]): which are chosen by default, what the quiet setup's /TASKS=
// changes, the log's line of the choice, and whether an entry's Tasks: condition is met.
#pragma once
#include <string>
#include <vector>

#include "app/core/setup_sections.h"

namespace wendrix {

// One flag per task. An earlier installation of the same product (its log's lines, its AppName
// line naming programName) gives its "Tasks: " line's choice; without one, each task is chosen
// unless it is Unchecked.
std::vector<bool> DefaultTaskChoice(const std::vector<TTaskEntry>& tasks, const std::vector<std::string>& earlierLog,
                                    const std::string& productId);

// /TASKS="a,!b": a named task is chosen, "!name" unchosen, one not named keeps its choice.
// Raises ESetupCommandLineError "unknown task <name>" for a name the product has no task of.
void ApplyTaskSwitch(const std::vector<TTaskEntry>& tasks, const std::vector<std::string>& named,
                     std::vector<bool>& choice);

// "Tasks: a,b" with the chosen tasks' names as the product spells them.
std::string TasksLine(const std::vector<TTaskEntry>& tasks, const std::vector<bool>& choice);

// An entry's condition: empty, or one of its named tasks chosen.
bool TaskConditionMet(const TTaskCondition& condition, const std::vector<TTaskEntry>& tasks,
                      const std::vector<bool>& choice);

}  // namespace wendrix
