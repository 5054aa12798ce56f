#pragma once

// Programs run by the tests as child processes: started with exactly the arguments and the
// environment given, their exit status as a shell reports it, and their output and error lines.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kuvane::testing {

// A program with its arguments and its whole environment.
struct Command {
  std::string program;
  std::vector<std::string> args;         // after the program's own name
  std::vector<std::string> environment;  // "NAME=value" each, and nothing else
};

// This process's environment with the "NAME=value" entries of `set` in place of those names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set);

// A waitpid status as a shell gives it: the exit status, or 128 plus the signal that ended it.
int ShellStatus(int wait_status);
// Waits for the child `pid` to end and returns its ShellStatus.
int WaitStatus(pid_t pid);

// What runs in the child between fork and exec: async-signal-safe calls only (descriptors,
// limits, the user), since the test may have other threads.
using ChildSetup = std::function<void()>;

// Starts the command in a child that runs `setup` first; a child that cannot run the program
// ends with 127. Returns its process id; the caller waits for it.
pid_t Start(const Command& command, const ChildSetup& setup = {});
// Starts the command on a new terminal; `master` is set to the terminal's other side.
pid_t StartOnTerminal(const Command& command, int& master);

struct Outcome {
  int status = -1;  // ShellStatus
  std::string out;
  std::string err;
};
// Runs the command to its end, standard input /dev/null, standard output and error lines into
// the files .stdout and .stderr of `dir` (removed once read), then `setup` (which may put other
// files in their place). `while_running` runs in the test between the start and the wait: to
// feed the child, for one.
Outcome Run(const Command& command, const std::filesystem::path& dir, const ChildSetup& setup = {},
            const std::function<void()>& while_running = {});

// A copy of a program that every user may run, in a fresh directory of its own under /tmp
// (mode 0755), removed with the copy: for running a program as another user, who may not be
// able to enter the directory it was built in (a checkout under a private directory).
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::filesystem::path& program);
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::filesystem::path directory_;
  std::string path_;
};

// Whether the user `uid` (group `gid`) may run the file at `path`, every directory on the way
// included. Asked of the system in a child process that takes that user.
bool UserMayRun(uid_t uid, gid_t gid, const std::string& path);

}  // namespace kuvane::testing
