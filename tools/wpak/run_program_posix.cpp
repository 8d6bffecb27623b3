/*
 * Runs a program given as words, the first found through PATH, with its output and errors in a new
 * log file created with owner-only access and its input from /dev/null, then waits for it and
 * returns its exit status.
 */
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sign_command.h"

extern char** environ;

namespace wpak {

int RunProgram(const std::vector<std::string>& words, const std::string& outputLog) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // This comes after the open, so that errors land in the same log as the output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) throw std::runtime_error("cannot run the sign command " + words[0] + ": " + std::strerror(started));
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("cannot wait for the sign command: " + std::string(std::strerror(errno)));
  // A child ended by a signal gives 128 plus the signal's number; for example, signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace wpak
#endif
