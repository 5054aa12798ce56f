#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "temp_dir.h"

namespace kuvane::testing {
namespace {

// The argument and environment arrays of execve, made before the fork: the child allocates
// nothing.
class ExecArrays {
 public:
  explicit ExecArrays(const Command& command) : program_(command.program.c_str()) {
    argv_.push_back(const_cast<char*>(program_));
    for (const std::string& arg : command.args) argv_.push_back(const_cast<char*>(arg.c_str()));
    argv_.push_back(nullptr);
    for (const std::string& entry : command.environment)
      envp_.push_back(const_cast<char*>(entry.c_str()));
    envp_.push_back(nullptr);
  }

  [[noreturn]] void Exec() const {
    ::execve(program_, argv_.data(), envp_.data());
    ::_exit(127);
  }

 private:
  const char* program_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set) {
  std::vector<std::string> environment;
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = name_of(*entry);
    if (std::none_of(set.begin(), set.end(),
                     [&](const std::string& s) { return name_of(s) == name; }))
      environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), set.begin(), set.end());
  return environment;
}

int ShellStatus(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

int WaitStatus(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  return ShellStatus(status);
}

pid_t Start(const Command& command, const ChildSetup& setup) {
  const ExecArrays arrays(command);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    if (setup) setup();
    arrays.Exec();
  }
  return pid;
}

pid_t StartOnTerminal(const Command& command, int& master) {
  const ExecArrays arrays(command);
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "forkpty");
  if (pid == 0) arrays.Exec();
  return pid;
}

Outcome Run(const Command& command, const std::filesystem::path& dir, const ChildSetup& setup,
            const std::function<void()>& while_running) {
  const std::string out_path = (dir / ".stdout").string();
  const std::string err_path = (dir / ".stderr").string();
  const pid_t pid = Start(command, [&] {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    if (setup) setup();
  });
  if (while_running) while_running();
  Outcome outcome;
  outcome.status = WaitStatus(pid);
  outcome.out = ReadFileBytes(out_path);
  outcome.err = ReadFileBytes(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return outcome;
}

ProgramCopy::ProgramCopy(const std::filesystem::path& program) {
  // /tmp itself, not $TMPDIR: that may be private to the user running the tests.
  std::string pattern = "/tmp/kuvane-program-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  directory_ = pattern;
  namespace fs = std::filesystem;
  fs::permissions(directory_, fs::perms(0755));
  path_ = (directory_ / program.filename()).string();
  fs::copy_file(program, path_);
  fs::permissions(path_, fs::perms(0755));
}

ProgramCopy::~ProgramCopy() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

bool UserMayRun(uid_t uid, gid_t gid, const std::string& path) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  return WaitStatus(pid) == 0;
}

}  // namespace kuvane::testing
