// The real kuvane-batch as a child process: standard input and output, exit statuses, failed
// writes, and the PIN.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "cipher/cipher.h"
#include "encoding/repertoire.h"
#include "encoding_samples.h"
#include "kernel_order.h"
#include "kuvane_version.h"
#include "platform/file_io.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

using kuvane::testing::ReadFileBytes;
using kuvane::testing::TempDir;

using kuvane::testing::Command;
using kuvane::testing::Start;
using kuvane::testing::WaitStatus;
using Result = kuvane::testing::Outcome;

struct Child {
  Child(std::vector<std::string> a, std::string in = "", bool pipe = false)
      : args(std::move(a)), input(std::move(in)), input_is_pipe(pipe) {}
  std::vector<std::string> args;
  std::string input;                      // standard input's bytes
  bool input_is_pipe = false;             // else a regular file
  std::optional<rlim_t> file_size_limit;  // makes every write past it fail
  bool file_size_signal_default = false;  // else the limit's signal is ignored, as by a shell
  bool close_stdout = false;
  std::optional<std::string> stdout_file;      // standard output appends to this file
  bool stdin_read_write = false;               // standard input opened for reading and writing
  std::optional<std::string> stdin_file;       // standard input is this file
  bool as_nobody = false;                      // run as the user nobody (tests that run as root)
  std::string program = KUVANE_BATCH_PROGRAM;  // a copy, for a run as nobody
  std::optional<rlim_t> process_limit;
  std::vector<std::string> environment;  // added to the usual environment
  std::vector<std::string> wrapper;      // a program that runs the batch program (a tracer)
};

std::vector<std::string> Environment(const TempDir& dir) {
  return {"XDG_CONFIG_HOME=" + (dir.path() / "config").string(), "HOME=" + dir.path().string(),
          "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
}

// kuvane-batch with `args` and the usual environment.
Command Batch(const TempDir& dir, std::vector<std::string> args) {
  return Command{KUVANE_BATCH_PROGRAM, std::move(args), Environment(dir)};
}

constexpr uid_t kNobody = 65534;

// Why the user nobody cannot run `program`, or "" when it can.
std::string NobodyCannotRun(const std::string& program) {
  if (kuvane::testing::UserMayRun(kNobody, kNobody, program)) return "";
  return "the user nobody may not run " + program;
}

Result RunBatch(const TempDir& dir, Child child) {
  const std::string in_path = dir.File(".stdin");
  kuvane::testing::WriteFileBytes(in_path, child.input);
  int pipe_fds[2] = {-1, -1};
  if (child.input_is_pipe && ::pipe(pipe_fds) != 0) ADD_FAILURE() << "pipe";

  Command command{child.program, child.args, Environment(dir)};
  if (!child.wrapper.empty()) {
    // The tracer runs the program: it comes first, the program becomes its first argument.
    command.args.insert(command.args.begin(), command.program);
    command.args.insert(command.args.begin(), child.wrapper.begin() + 1, child.wrapper.end());
    command.program = child.wrapper.front();
  }
  // A sanitizer build's leak check runs on a thread of its own, which the limit forbids too.
  if (child.process_limit) command.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  command.environment.insert(command.environment.end(), child.environment.begin(),
                             child.environment.end());

  const auto setup = [&] {
    const std::string& in_name = child.stdin_file ? *child.stdin_file : in_path;
    const int in = child.input_is_pipe
                       ? pipe_fds[0]
                       : ::open(in_name.c_str(), child.stdin_read_write ? O_RDWR : O_RDONLY);
    ::dup2(in, 0);
    if (child.input_is_pipe) ::close(pipe_fds[1]);
    if (child.stdout_file) ::dup2(::open(child.stdout_file->c_str(), O_WRONLY | O_APPEND), 1);
    if (child.file_size_limit) {
      // Ignored, a write past the limit fails with EFBIG; by default the signal would end the
      // process, unless the program ignores it itself.
      ::signal(SIGXFSZ, child.file_size_signal_default ? SIG_DFL : SIG_IGN);
      const rlimit limit{*child.file_size_limit, *child.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (child.close_stdout) ::close(1);
    if (child.as_nobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(126);
    if (child.process_limit) {
      const rlimit limit{*child.process_limit, *child.process_limit};
      ::setrlimit(RLIMIT_NPROC, &limit);
    }
    ::alarm(30);  // a call that hangs ends, and fails its test, instead of the test run
  };
  const auto feed = [&] {
    if (!child.input_is_pipe) return;
    ::close(pipe_fds[0]);
    // A program may end without reading its input (a refused call): the write then fails with
    // EPIPE, and the signal is not to end the test.
    const auto saved = ::signal(SIGPIPE, SIG_IGN);
    std::size_t sent = 0;
    while (sent < child.input.size()) {
      const ssize_t n = ::write(pipe_fds[1], child.input.data() + sent, child.input.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        EXPECT_EQ(errno, EPIPE) << "writing standard input";
        break;
      }
      sent += static_cast<std::size_t>(n);
    }
    ::signal(SIGPIPE, saved);
    ::close(pipe_fds[1]);
  };
  return kuvane::testing::Run(command, dir.path(), setup, feed);
}

// The one line of an error, ending with its newline.
void ExpectOneErrorLine(const Result& r, std::string_view part) {
  EXPECT_TRUE(r.err.starts_with("kuvane-batch: ")) << r.err;
  EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

std::vector<std::string> DirectoryEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(".std")) names.push_back(std::move(name));  // the child's streams
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BatchProgram, StandardInputToStandardOutput) {
  TempDir dir;
  const std::string input = "abc\tx\n\n\x82\x81z\r\nend";
  const std::string expected = "ABC X\r\n\x82\x60Z\r\nEND";  // ａ became Ａ, the empty line gone
  const std::vector<std::string> args = {"--case=upper", "--expand-tabs", "--delete-empty-lines"};
  for (bool pipe : {true, false}) {
    for (bool dash : {false, true}) {
      SCOPED_TRACE(std::string(pipe ? "pipe" : "file") + (dash ? " -" : ""));
      Child child{args, input, pipe};
      if (dash) child.args.push_back("-");
      const Result r = RunBatch(dir, child);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, expected);
      EXPECT_EQ(r.err, "");
    }
  }
  // The same bytes through -o.
  const std::string in = dir.Write("in.txt", input);
  Child to_file{args, ""};
  to_file.args.insert(to_file.args.end(), {in, "-o", dir.File("out.txt")});
  const Result r = RunBatch(dir, to_file);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Read("out.txt"), expected);
}

TEST(BatchProgram, CommandLineTextsAreTakenInTheLocaleEncoding) {
  TempDir dir;
  const std::string in = dir.Write("in.txt", "\x82\x60\x82\x61 full\r\nAB half\r\n");
  const Result r = RunBatch(dir, {{"--delete-prefix=ＡＢ", in}});  // UTF-8, as LC_ALL says
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "AB half\r\n");
}

TEST(BatchProgram, InPlaceRewritesTheFileAndKeepsItsPermissions) {
  TempDir dir;
  const std::string file = dir.Write("notes.txt", "a,b\r\n");
  std::filesystem::permissions(file, std::filesystem::perms(0640));
  const Result r = RunBatch(dir, {{"--commas-to-tabs", "--in-place", file}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("notes.txt"), "a\tb\r\n");
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"notes.txt"});
}

// The system calls of `trace` (strace's output, one call a line) that name `call`, in order, with
// their first argument.
std::vector<std::pair<std::string, std::string>> TracedCalls(const std::string& trace) {
  std::vector<std::pair<std::string, std::string>> calls;
  static const std::regex kCall(R"(^(?:\d+ +)?(\w+)\((\w+)(.*)$)");
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, kCall)) calls.emplace_back(m[1], m[2].str() + m[3].str());
  }
  return calls;
}

TEST(BatchProgram, InPlaceSyncsTheNewFileBeforeItTakesTheNameAndTheDirectoryAfter) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string file = dir.Write("notes.txt", "a,b\r\n");
  const std::string trace = dir.File(".trace");
  Child child({"--commas-to-tabs", "--in-place", file});
  child.wrapper = {"/usr/bin/strace",
                   "-f",
                   "-qq",
                   "-o",
                   trace,
                   "-e",
                   "trace=/^(fsync|fdatasync|rename.*|linkat)$"};
  // A sanitizer build's leak check cannot run under a tracer.
  child.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  const Result r = RunBatch(dir, child);
  if (r.err.starts_with("strace:")) GTEST_SKIP() << "strace cannot trace here: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("notes.txt"), "a\tb\r\n");

  // The rename that gives the new file the name, and the directory it renames in.
  const auto calls = TracedCalls(ReadFileBytes(trace));
  const auto rename = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
    return c.first.starts_with("rename") && c.second.find("\"notes.txt\"") != std::string::npos;
  });
  ASSERT_NE(rename, calls.end()) << ReadFileBytes(trace);
  const std::string directory = rename->second.substr(0, rename->second.find(','));
  const auto is_sync = [](const auto& c) { return c.first == "fsync" || c.first == "fdatasync"; };
  const auto data_synced = std::find_if(calls.begin(), rename, [&](const auto& c) {
    return is_sync(c) && c.second.substr(0, c.second.find(')')) != directory;
  });
  EXPECT_NE(data_synced, rename) << "the new contents are not synced before the rename\n"
                                 << ReadFileBytes(trace);
  const auto directory_synced = std::find_if(rename, calls.end(), [&](const auto& c) {
    return is_sync(c) && c.second.substr(0, c.second.find(')')) == directory;
  });
  EXPECT_NE(directory_synced, calls.end()) << "the rename is not synced\n" << ReadFileBytes(trace);
}

TEST(BatchProgram, ExitStatusesAndMessages) {
  TempDir dir;
  const std::string missing = dir.File("missing.txt");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_part;  // empty: no error expected
    std::string out_part;
  };
  const Case cases[] = {
      {{"--help"}, 0, "", "Usage: kuvane-batch [OPTION]... [FILE]"},
      {{"--version"}, 0, "", std::string("kuvane-batch ") + KUVANE_VERSION + "\n"},
      {{"--bogus"}, 2, "unknown option \"--bogus\"", ""},
      {{"--width=alpha=wide"}, 2, "unknown mode \"wide\"", ""},
      {{"--delete-prefix=€"}, 2, "no Shift-JIS form", ""},
      {{"--encrypt", "--case=upper", missing}, 2, "cannot be combined", ""},
      {{"--case=upper", missing}, 1, missing + ": open: No such file or directory", ""},
      {{"--encrypt", missing}, 1, missing + ": open: No such file or directory", ""},
      {{"--case=upper", dir.path().string()},
       1,
       dir.path().string() + ": read: Is a directory",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Result r = RunBatch(dir, {c.args, ""});
    EXPECT_EQ(r.status, c.status);
    if (c.err_part.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      ExpectOneErrorLine(r, c.err_part);
    }
    EXPECT_NE(r.out.find(c.out_part), std::string::npos) << r.out;
  }
}

// KUVANE_KERNEL forces the kernels of a run, which --version names; a kernel this processor
// cannot run, or a value that names none, is refused in one line and the widest kernel used.
TEST(BatchProgram, VersionNamesTheKernelThatTheEnvironmentChooses) {
  TempDir dir;
  const std::vector<std::string_view> runs = kuvane::testing::KernelNamesOfThisProcessor();
  const std::string widest(runs.back());
  struct Case {
    std::optional<std::string> value;  // unset if none
    std::string kernel;
    std::string err_part;  // empty: no message expected
  };
  std::vector<Case> cases = {
      {std::nullopt, widest, ""},
      {"", widest, ""},
      {"bogus", widest, "KUVANE_KERNEL=bogus: no such kernel"},
      {"Plain", widest, "KUVANE_KERNEL=Plain: no such kernel"},
  };
  for (const std::string_view name : runs)
    cases.push_back({std::string(name), std::string(name), ""});
  for (const std::string name : {"sse2", "avx2", "avx512"}) {
    if (std::find(runs.begin(), runs.end(), name) == runs.end()) {
      cases.push_back({name, widest, "this processor cannot run the " + name + " kernel"});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    Child child({"--version"});
    if (c.value) child.environment.push_back("KUVANE_KERNEL=" + *c.value);
    const Result r = RunBatch(dir, child);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              std::string("kuvane-batch ") + KUVANE_VERSION + "\nkernel: " + c.kernel + "\n");
    if (c.err_part.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      ExpectOneErrorLine(r, c.err_part);
      EXPECT_NE(r.err.find(", " + widest + ", is used"), std::string::npos) << r.err;
    }
  }
}

// A conversion with a forced kernel writes what the chosen one writes: every kernel the processor
// runs gives the same bytes through the whole program.
TEST(BatchProgram, EveryForcedKernelConvertsAlike) {
  TempDir dir;
  // Full-width letters and katakana, tabs and blank lines, over many blocks and a cut strip.
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "\x82\x60\x82\x81 abc\tXYZ \x83\x41\x83\x4B\r\n";
    if (i % 7 == 0) text += " \t \r\n\r\n";
  }
  const std::vector<std::string> args = {"--width=alpha=half", "--case=upper", "--expand-tabs=4",
                                         "--delete-blank-lines"};
  const Result reference = RunBatch(dir, {args, text});
  ASSERT_EQ(reference.status, 0) << reference.err;
  ASSERT_NE(reference.out, text);
  for (const std::string_view name : kuvane::testing::KernelNamesOfThisProcessor()) {
    SCOPED_TRACE(name);
    Child child(args, text);
    child.environment.push_back("KUVANE_KERNEL=" + std::string(name));
    const Result r = RunBatch(dir, child);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, reference.out);
  }
}

TEST(BatchProgram, FailedWriteLeavesTargetAndInputIntact) {
  TempDir dir;
  // Far larger than the write limit below, and than what the passes hold between them, so the
  // write fails while every pass still has input to give.
  const std::string source(4 << 20, 'a');
  const std::string in = dir.Write("in.txt", source);
  const std::string target = dir.Write("target.txt", "old target\r\n");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::optional<rlim_t> limit;
    std::string err_part;
  };
  const Case cases[] = {
      {"missing directory",
       {"--case=upper", in, "-o", dir.File("no/such/dir/out.txt")},
       {},
       dir.File("no/such/dir/out.txt") + ": "},
      {"directory is a file", {"--case=upper", in, "-o", in + "/out.txt"}, {}, in + "/out.txt: "},
      {"-o over a file, write fails", {"--case=upper", in, "-o", target}, 1000, target + ": "},
      {"in place, write fails", {"--case=upper", "--in-place", in}, 1000, in + ": "},
  };
  const std::vector<std::string> entries_before = DirectoryEntries(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Child child{c.args, ""};
    child.file_size_limit = c.limit;
    const Result r = RunBatch(dir, child);
    EXPECT_EQ(r.status, 1);
    ExpectOneErrorLine(r, c.err_part);
    EXPECT_EQ(ReadFileBytes(in), source);
    EXPECT_EQ(ReadFileBytes(target), "old target\r\n");
    EXPECT_EQ(DirectoryEntries(dir.path()), entries_before) << "a temporary file was left";
  }
}

// Standard input stays open and idle after the bytes that make the write fail: the error line
// comes then, not only once input ends. The program is not timed; the poll's limit only keeps a
// broken build from hanging the test run.
TEST(BatchProgram, FailedWriteIsReportedWhileStandardInputIsIdle) {
  TempDir dir;
  int in_fds[2];
  int err_fds[2];
  ASSERT_EQ(::pipe(in_fds), 0);
  ASSERT_EQ(::pipe(err_fds), 0);
  const pid_t pid = Start(Batch(dir, {"--case=upper", "--expand-tabs"}), [&] {
    const int out = ::open("/dev/full", O_WRONLY);  // every write fails
    ::dup2(in_fds[0], 0);
    ::dup2(out, 1);
    ::dup2(err_fds[1], 2);
    ::close(in_fds[1]);
    ::close(err_fds[0]);
  });
  ::close(in_fds[0]);
  ::close(err_fds[1]);
  ::fcntl(in_fds[1], F_SETFL, O_NONBLOCK);
  // The program may end at once after its report, while input is still being sent to it.
  const auto saved = ::signal(SIGPIPE, SIG_IGN);
  // Enough for the output to be written, and less than the passes hold between them, so the
  // reading thread has taken all of it and waits in a read, for a block it cannot fill, when the
  // write fails.
  std::string input;
  while (input.size() < 700 * 1000) input += "abc\tdefghijklmnopqrstuvwxyz0123456789\n";
  std::size_t sent = 0;
  std::string err;
  while (err.find('\n') == std::string::npos) {
    pollfd fds[2] = {{err_fds[0], POLLIN, 0}, {sent < input.size() ? in_fds[1] : -1, POLLOUT, 0}};
    if (::poll(fds, 2, 30000) <= 0) break;
    if (fds[1].revents & POLLOUT) {
      const ssize_t n = ::write(in_fds[1], input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[256];
      const ssize_t n = ::read(err_fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      err.append(buffer, static_cast<std::size_t>(n));
    }
  }
  const bool reported_while_open = err.find('\n') != std::string::npos;
  ::close(in_fds[1]);  // now the input ends
  ::signal(SIGPIPE, saved);
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  ::close(err_fds[0]);
  EXPECT_TRUE(reported_while_open) << err;
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 1);
  Result r;
  r.err = err;
  ExpectOneErrorLine(r, "standard output: ");
}

// A KUVANE.INI that sets its own key addend, as a user may.
constexpr std::uint16_t kAddend = 777;

std::string Encrypted(const std::string& plain, std::uint16_t pin) {
  std::string s = plain;
  const std::uint8_t key = DeriveKeyByte(pin, kAddend);
  for (char& c : s) c = static_cast<char>(EncryptByte(static_cast<std::uint8_t>(c), key));
  return s;
}

void WriteProfile(const TempDir& dir) {
  std::filesystem::create_directories(dir.path() / "config" / "kuvane");
  dir.Write("config/kuvane/KUVANE.INI", "[CIPHER]\r\nKEY_ADDEND=777\r\n");
}

TEST(BatchProgram, PinFromStandardInput) {
  TempDir dir;
  WriteProfile(dir);
  const std::string plain = std::string("line\r\n\0\x1a\xff", 9);
  const std::string file = dir.Write("secret.bin", plain);

  Result r = RunBatch(dir, {{"--encrypt", file}, "1234\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(ReadFileBytes(file), Encrypted(plain, 1234));

  // The first line alone is the PIN; a CR LF line end and blanks around the digits are fine.
  r = RunBatch(dir, {{"--restore", file}, " 1234\t\r\nnot the pin\n", true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(file), plain);

  r = RunBatch(dir, {{"--encrypt", file}, "9999"});  // no newline at the end of input
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(file), Encrypted(plain, 9999));
  dir.Write("secret.bin", plain);

  const std::string bad_pins[] = {"12 3", "-1", "65536", "10000", "", "0x10", std::string(70, '1')};
  for (const std::string& bad : bad_pins) {
    SCOPED_TRACE(bad);
    r = RunBatch(dir, {{"--encrypt", file}, bad + "\n"});
    EXPECT_EQ(r.status, 2);
    ExpectOneErrorLine(r, file + ": the PIN must be");
    if (!bad.empty()) {
      // Looked for beside the file's name, whose random directory may hold the same digits.
      std::string shown = r.err;
      for (std::size_t at; (at = shown.find(file)) != std::string::npos;)
        shown.erase(at, file.size());
      EXPECT_EQ(shown.find(bad), std::string::npos) << "the PIN was shown";
    }
    EXPECT_EQ(ReadFileBytes(file), plain);
  }
}

// The PIN's line is held in 64 bytes: blanks around the digits fill it, and one byte more
// makes a line no PIN.
TEST(BatchProgram, APinLineOfSixtyFourBytesIsReadAndALongerOneRefused) {
  TempDir dir;
  WriteProfile(dir);
  const std::string plain = "line\r\n";
  const std::string file = dir.Write("secret.txt", plain);
  const std::string pin = std::string(30, ' ') + "4321" + std::string(30, '\t');
  ASSERT_EQ(pin.size(), 64u);
  Result r = RunBatch(dir, {{"--encrypt", file}, pin + "\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(file), Encrypted(plain, 4321));
  r = RunBatch(dir, {{"--restore", file}, " " + pin + "\n"});
  EXPECT_EQ(r.status, 2);
  ExpectOneErrorLine(r, file + ": the PIN must be");
  EXPECT_EQ(ReadFileBytes(file), Encrypted(plain, 4321));
}

TEST(BatchProgram, CipherRefusesAFileTooLargeForIt) {
  TempDir dir;
  const std::string big(kCipherMaxFileSize + 1, 'x');
  const std::string file = dir.Write("big.txt", big);
  const Result r = RunBatch(dir, {{"--encrypt", file}, "1\n"});
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, file + ": the file is longer than 64512 bytes");
  EXPECT_EQ(ReadFileBytes(file), big);
}

// Reads what the terminal shows until `want` appears or the child has been quiet for a while.
std::string ReadTerminal(int master, std::string_view want) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen;
}

TEST(BatchProgram, PinOnTheTerminalIsNotEchoed) {
  TempDir dir;
  WriteProfile(dir);
  const std::string file = dir.Write("secret.txt", "plain text\r\n");
  int master = -1;
  const pid_t pid = kuvane::testing::StartOnTerminal(Batch(dir, {"--encrypt", file}), master);
  const std::string prompt = ReadTerminal(master, "PIN");
  EXPECT_NE(prompt.find("PIN"), std::string::npos) << prompt;
  ASSERT_EQ(::write(master, "4321\n", 5), 5);
  const std::string after = ReadTerminal(master, "\n");
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0);
  EXPECT_EQ((prompt + after).find("4321"), std::string::npos) << "the PIN was echoed";
  EXPECT_EQ(ReadFileBytes(file), Encrypted("plain text\r\n", 4321));
}

// --- hostile input, other writers, signals and limits ---

// Starts the program with standard input from `stdin_fd` (-1: /dev/null) and its output and
// error lines thrown away; the caller waits for it.
pid_t StartBatch(const TempDir& dir, std::vector<std::string> args, int stdin_fd = -1) {
  return Start(Batch(dir, std::move(args)), [stdin_fd] {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(stdin_fd >= 0 ? stdin_fd : null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::alarm(30);
  });
}

TEST(BatchProgram, RewritingCommandsTakeRegularFilesOnlyAndOutputMayBeAStream) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::vector<std::string> args;
    std::string subject;
  } cases[] = {
      {{"--case=upper", "--in-place", fifo}, fifo},
      {{"--case=upper", "--in-place", "/dev/null"}, "/dev/null"},
      {{"--case=upper", "--in-place", "/dev/stdin"}, "/dev/stdin"},
      {{"--encrypt", fifo}, fifo},
      {{"--restore", "/dev/stdin"}, "/dev/stdin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    Child child{c.args, "1\n", true};  // standard input a pipe, so /dev/stdin is one too
    const Result r = RunBatch(dir, child);
    EXPECT_EQ(r.status, 1) << r.err;
    ExpectOneErrorLine(r, c.subject + ": not a regular file");
  }
  // -o to a pipe writes the result into it as it comes.
  std::string received;
  std::thread reader([&] { ASSERT_EQ(TryReadWholeFile(fifo, received), 0); });
  const Result r = RunBatch(dir, {{"--case=upper", "-o", fifo}, "abc\n", true});
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(received, "ABC\n");
}

// A logger appends to the file all the while: the result would drop what it appended, so the
// file is left with every line it wrote.
TEST(BatchProgram, InPlaceOnAFileAnotherProgramWritesMeanwhileFailsAndLeavesItsWork) {
  TempDir dir;
  std::string start;
  while (start.size() < (16u << 20)) start += "log line of some length to read and convert\n";
  const std::string file = dir.Write("app.log", start);
  std::atomic<bool> running{true};
  std::atomic<int> appended{0};
  std::thread logger([&] {
    while (running) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
      if (fd < 0) break;
      const std::string line = "appended " + std::to_string(appended) + "\n";
      if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) ++appended;
      ::close(fd);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  const pid_t pid = StartBatch(dir, {"--case=upper", "--in-place", file});
  const int status = WaitStatus(pid);
  running = false;
  logger.join();
  EXPECT_EQ(status, 1);
  const std::string now = ReadFileBytes(file);
  ASSERT_TRUE(now.starts_with(start)) << "the file was replaced";
  std::string expected_tail;
  for (int i = 0; i < appended; ++i) expected_tail += "appended " + std::to_string(i) + "\n";
  EXPECT_TRUE(now.substr(start.size()) == expected_tail) << "lines lost";
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"app.log"});
}

TEST(BatchProgram, WriteProtectedAndMultiplyLinkedFilesAreRefusedUnchanged) {
  TempDir dir;
  const std::string locked = dir.Write("locked.txt", "abc\n");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  const std::string linked = dir.Write("linked.txt", "abc\n");
  ASSERT_EQ(::link(linked.c_str(), dir.File("second name").c_str()), 0);
  const struct {
    std::vector<std::string> args;
    std::string part;
  } cases[] = {
      {{"--case=upper", "--in-place", locked}, locked + ": write-protected"},
      {{"--case=upper", dir.File("second name"), "-o", locked}, locked + ": write-protected"},
      {{"--encrypt", locked}, locked + ": write-protected"},
      {{"--case=upper", "--in-place", linked}, linked + ": has 2 hard links"},
      {{"--encrypt", linked}, linked + ": has 2 hard links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const Result r = RunBatch(dir, {c.args, "1\n"});
    EXPECT_EQ(r.status, 1) << r.err;
    ExpectOneErrorLine(r, c.part);
    EXPECT_EQ(ReadFileBytes(locked), "abc\n");
    EXPECT_EQ(ReadFileBytes(linked), "abc\n");
  }
  EXPECT_EQ(DirectoryEntries(dir.path()),
            (std::vector<std::string>{"linked.txt", "locked.txt", "second name"}));
}

TEST(BatchProgram, OutputNeverLandsInTheInput) {
  TempDir dir;
  const std::string file = dir.Write("f.txt", "abc\n");
  // Standard output closed, standard input the file open for reading and writing: the output
  // goes nowhere rather than into the file.
  Child closed{{"--case=lower"}, ""};
  closed.stdin_file = file;
  closed.stdin_read_write = true;
  closed.close_stdout = true;
  Result r = RunBatch(dir, closed);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(file), "abc\n");

  // Standard output is the input file, named or as standard input.
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "standard input");
    Child same{{"--case=upper"}, ""};
    if (named) same.args.push_back(file);
    if (!named) same.stdin_file = file;
    same.stdout_file = file;
    r = RunBatch(dir, same);
    EXPECT_EQ(r.status, 1);
    ExpectOneErrorLine(r, "is standard output too");
    EXPECT_EQ(ReadFileBytes(file), "abc\n");
  }
}

TEST(BatchProgram, ProfileThatExistsButCannotBeReadFailsTheCallsThatNeedIt) {
  TempDir dir;
  const std::string profile = dir.File("config/kuvane/KUVANE.INI");
  const std::string in = dir.Write("in.txt", "abc\r\nxyz\r\n");
  const std::string secret = dir.Write("secret.txt", "plain");
  std::filesystem::create_directories(profile);  // a directory: there, and unreadable as a file
  std::optional<kuvane::testing::ProgramCopy> for_nobody;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "a directory" : "no permission");
    if (round == 1) {
      std::filesystem::remove(profile);
      dir.Write("config/kuvane/KUVANE.INI", "[DEL_LIST]\r\nCOUNT=1\r\nSTRING0=abc\r\n");
      ASSERT_EQ(::chmod(profile.c_str(), 0), 0);
      if (::geteuid() == 0) {
        // Root reads anything; the user nobody may not.
        for (const std::string& p :
             {dir.path().string(), dir.File("config"), dir.File("config/kuvane"), in, secret})
          ASSERT_EQ(::chmod(p.c_str(), 0777), 0);
        for_nobody.emplace(KUVANE_BATCH_PROGRAM);
        if (const std::string why = NobodyCannotRun(for_nobody->path()); !why.empty())
          GTEST_SKIP() << why;
      }
    }
    const auto as_user = [&](Child child) {
      if (for_nobody) {
        child.as_nobody = true;
        child.program = for_nobody->path();
      }
      return child;
    };
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--delete-list=1", in}, {"--encrypt", secret}}) {
      SCOPED_TRACE(args[0]);
      const Result r = RunBatch(dir, as_user(Child{args, "12\n"}));
      EXPECT_EQ(r.status, 1) << r.err;
      ExpectOneErrorLine(r, profile + ": read: ");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(ReadFileBytes(secret), "plain");
    }
    // A call that needs no profile does not look at it.
    const Result r = RunBatch(dir, as_user(Child{{"--case=upper", in}, ""}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ABC\r\nXYZ\r\n");
  }
}

// The signals that end a process leave no temporary file, and the target as it was; so does a
// kill, which no program can catch.
TEST(BatchProgram, SignalsAtAnyMomentLeaveTheTargetOldAndNoTemporary) {
  TempDir dir;
  const std::string target = dir.Write("target.txt", "old\r\n");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGKILL}) {
    SCOPED_TRACE(signal_number);
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const pid_t pid = StartBatch(dir, {"--case=upper", "-o", target}, in[0]);
    ::close(in[0]);
    // Some input, and the pipe kept open, so the program is in the middle of its work.
    const std::string some(200000, 'a');
    ASSERT_EQ(::write(in[1], some.data(), some.size()), static_cast<ssize_t>(some.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, signal_number);
    EXPECT_EQ(WaitStatus(pid), 128 + signal_number);
    ::close(in[1]);
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"target.txt"});
  }
}

TEST(BatchProgram, FileSizeLimitIsAnOrdinaryWriteFailure) {
  TempDir dir;
  const std::string in = dir.Write("in.txt", std::string(1 << 20, 'a'));
  Child child{{"--case=upper", in, "-o", dir.File("out.txt")}, ""};
  child.file_size_limit = 4096;
  child.file_size_signal_default = true;
  const Result r = RunBatch(dir, child);
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, dir.File("out.txt") + ": write: File too large");
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in.txt"});
}

// Standard input stays open for good, as when fed by `tail -f`: after the failed write the
// process ends all the same.
TEST(BatchProgram, EndsAtOnceAfterAFailedWriteWhileInputStaysOpen) {
  TempDir dir;
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const pid_t pid = Start(Batch(dir, {"--case=upper"}), [&] {
    ::dup2(in[0], 0);
    ::dup2(::open("/dev/full", O_WRONLY), 1);
    ::dup2(::open("/dev/null", O_WRONLY), 2);
    ::close(in[1]);
    ::alarm(30);
  });
  ::close(in[0]);
  // Input until the program has ended, without waiting for it to take any: the writes that
  // fail once it has gone are expected.
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  const auto saved = ::signal(SIGPIPE, SIG_IGN);
  const std::string block(65536, 'a');
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0) {
    (void)!::write(in[1], block.data(), block.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::signal(SIGPIPE, saved);
  ::close(in[1]);  // only now does the input end
  ASSERT_EQ(ended, pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(BatchProgram, MessagesShowTheHintOnceAndEscapeWhatTheLocaleCannotShow) {
  TempDir dir;
  Result r = RunBatch(dir, {{"--bogus"}, ""});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kuvane-batch: unknown option \"--bogus\" (see --help)\n");

  const std::string odd = dir.File("bad\xff\xfe\x1b[2Jname.txt");
  r = RunBatch(dir, {{"--case=upper", odd}, ""});
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, dir.File("bad\\xFF\\xFE\\x1B[2Jname.txt") + ": open: ");
  EXPECT_EQ(r.err.find('\xff'), std::string::npos);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  // Valid text of the locale stays as it is.
  r = RunBatch(dir, {{"--case=upper", dir.File("名前.txt")}, ""});
  ExpectOneErrorLine(r, dir.File("名前.txt") + ": open: ");
}

TEST(BatchProgram, ThreadThatCannotStartIsReportedAsSuch) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user at its process limit";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  // Pieces on several workers: a file that fits in one piece is converted on the main thread.
  std::string text;
  for (int i = 0; i < 100; ++i) text += "abc\n";
  const std::string in = dir.Write("in.txt", text);
  ASSERT_EQ(::chmod(in.c_str(), 0644), 0);
  const kuvane::testing::ProgramCopy program(KUVANE_BATCH_PROGRAM);
  if (const std::string why = NobodyCannotRun(program.path()); !why.empty()) GTEST_SKIP() << why;
  Child child{{"--case=upper", in}, ""};
  child.as_nobody = true;
  child.program = program.path();
  child.process_limit = 0;
  child.environment = {"KUVANE_WORKERS=4", "KUVANE_PIECE_BYTES=64"};
  const Result r = RunBatch(dir, child);
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, "cannot start a thread: ");
  EXPECT_EQ(r.err.find(in), std::string::npos) << "the input was blamed";
}

// Checks that `dir` holds `expected` and nothing else but, at most, one whole copy of `result`
// under a temporary's name: what a kill leaves that falls in the few microseconds between the
// result getting its name and its rename into place (no handler sees a kill). A partial copy,
// or anything else, fails. Removes such a copy and counts it in `whole_copies`.
void ExpectNoPartialTemporary(const TempDir& dir, std::vector<std::string> expected,
                              const std::string& result, int& whole_copies) {
  std::vector<std::string> entries = DirectoryEntries(dir.path());
  for (const std::string& name : entries) {
    if (!name.starts_with(".kuvane-")) continue;
    EXPECT_TRUE(ReadFileBytes(dir.File(name)) == result) << name << " is a partial result";
    std::filesystem::remove(dir.path() / name);
    ++whole_copies;
    expected.push_back(name);
    std::sort(expected.begin(), expected.end());
  }
  EXPECT_EQ(entries, expected);
}

// Kills at random moments of a run: the target is the old file or the whole result, the input
// is as it was, and no temporary file stays. Bounded: a fixed number of runs on a file that
// takes a few tens of milliseconds.
TEST(BatchProgram, KilledAtRandomMomentsLeavesOldOrWholeNewAndNoTemporary) {
  TempDir dir;
  std::string source;
  while (source.size() < (6u << 20)) source += "abc\tdef ghi\n";
  std::string converted;  // its line feeds kept
  for (char c : source) converted += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  const std::string in = dir.Write("in.txt", source);
  const std::string old_target = "old target\r\n";
  const std::string target = dir.Write("target.txt", old_target);

  // How long a whole run takes here, so that the kills fall across all of it.
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitStatus(StartBatch(dir, {"--case=upper", in, "-o", target})), 0);
  const auto run = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(ReadFileBytes(target), converted);
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(run).count();

  std::mt19937 random(12345);
  std::uniform_int_distribution<long> moment(0, run_us + run_us / 4);
  int old_seen = 0;
  int new_seen = 0;
  int whole_copies = 0;
  for (int round = 0; round < 24; ++round) {
    const bool in_place = round % 2 == 1;
    dir.Write("target.txt", old_target);
    dir.Write("in.txt", source);
    const pid_t pid =
        StartBatch(dir, in_place ? std::vector<std::string>{"--case=upper", "--in-place", in}
                                 : std::vector<std::string>{"--case=upper", in, "-o", target});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    WaitStatus(pid);
    const std::string result = ReadFileBytes(in_place ? in : target);
    const std::string& old_bytes = in_place ? source : old_target;
    ASSERT_TRUE(result == old_bytes || result == converted)
        << "round " << round << ": " << result.size() << " bytes";
    (result == old_bytes ? old_seen : new_seen)++;
    if (!in_place) {
      EXPECT_TRUE(ReadFileBytes(in) == source) << "the input changed";
    }
    ExpectNoPartialTemporary(dir, {"in.txt", "target.txt"}, converted, whole_copies);
  }
  RecordProperty("whole copies left", whole_copies);
  EXPECT_GT(old_seen, 0);
  RecordProperty("old", old_seen);
  RecordProperty("new", new_seen);
}

// A file of the cipher is wholly plain or wholly encrypted, wherever a kill falls.
TEST(BatchProgram, CipherKilledAtRandomMomentsLeavesTheFileWhole) {
  TempDir dir;
  WriteProfile(dir);
  std::string plain;
  while (plain.size() < kCipherMaxFileSize) plain += "secret line\r\n";
  plain.resize(kCipherMaxFileSize);
  const std::string file = dir.Write("secret.txt", plain);
  const std::string encrypted = Encrypted(plain, 4321);
  std::mt19937 random(777);
  std::uniform_int_distribution<long> moment(0, 4000);
  int whole_copies = 0;
  for (int round = 0; round < 30; ++round) {
    dir.Write("secret.txt", plain);
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::write(in[1], "4321\n", 5), 5);
    ::close(in[1]);
    const pid_t pid = StartBatch(dir, {"--encrypt", file}, in[0]);
    ::close(in[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    WaitStatus(pid);
    const std::string now = ReadFileBytes(file);
    ASSERT_TRUE(now == plain || now == encrypted) << "round " << round;
    ExpectNoPartialTemporary(dir, {"config", "secret.txt"}, encrypted, whole_copies);
  }
  RecordProperty("whole copies left", whole_copies);
}

// Another program rewrites the file while the cipher reads it: the cipher either finished
// first, or fails and leaves the other program's file.
TEST(BatchProgram, CipherOfAFileChangedMeanwhileFailsAndLeavesIt) {
  TempDir dir;
  WriteProfile(dir);
  const std::string plain(kCipherMaxFileSize, 'p');
  const std::string file = dir.Write("busy.txt", plain);
  std::atomic<bool> running{true};
  std::thread toucher([&] {
    for (std::int64_t t = 1; running; ++t) {
      const timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
      ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
  });
  int refused = 0;
  for (int round = 0; round < 20 && refused < 3; ++round) {
    dir.Write("busy.txt", plain);
    const Result r = RunBatch(dir, {{"--encrypt", file}, "4321\n"});
    const std::string now = ReadFileBytes(file);
    if (r.status == 0) {
      EXPECT_TRUE(now == Encrypted(plain, 4321));
    } else {
      ++refused;
      EXPECT_EQ(r.status, 1);
      ExpectOneErrorLine(r, file + ": changed by another program while it was read");
      EXPECT_TRUE(now == plain);
    }
  }
  running = false;
  toucher.join();
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kuvane::batch

// --- line ends and encodings ---

namespace kuvane::batch {
namespace {

using kuvane::encoding::testing::Iconv;

// Runs kuvane-batch on a file `in.txt` holding `input`, writing `out.txt`.
Result RunOnFile(const TempDir& dir, const std::string& input, std::vector<std::string> args) {
  const std::string in = dir.Write("in.txt", input);
  std::filesystem::remove(dir.File("out.txt"));
  args.push_back("-o");
  args.push_back(dir.File("out.txt"));
  args.push_back(in);
  return RunBatch(dir, Child(std::move(args)));
}

TEST(BatchEncodings, LineEndsAreKeptOrForced) {
  TempDir dir;
  const std::string long_lf = std::string(100000, 'x') + "\n" + "a\tb\n";
  struct Case {
    std::string input;
    std::vector<std::string> args;
    std::string output;
  } cases[] = {
      {"a\tb\n\nc\n", {"--expand-tabs=4"}, "a   b\n\nc\n"},
      {"a\tb\n\nc\n", {"--tabs-to-commas", "--delete-empty-lines"}, "a,b\nc\n"},
      {"a\rb\nc", {}, "a\rb\nc"},  // a lone CR is data
      {"a\r\nb\n", {}, "a\r\nb\r\n"},
      {"a\nb\x1A\r\n", {}, "a\nb"},
      {"a\nb\n", {"--line-ends=crlf"}, "a\r\nb\r\n"},
      {"a\r\nb\n", {"--line-ends=lf"}, "a\nb\n"},
      {"a\r\nb\n", {"--line-ends=keep"}, "a\r\nb\r\n"},
      // A CR LF beyond the first bytes still makes the whole file CR LF.
      {long_lf + "c\r\n", {"--tabs-to-commas"}, std::string(100000, 'x') + "\r\na,b\r\nc\r\n"},
      {long_lf, {"--tabs-to-commas"}, std::string(100000, 'x') + "\na,b\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunOnFile(dir, c.input, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("out.txt"), c.output) << c.input.substr(0, 20);
  }
}

TEST(BatchEncodings, APipeIsJudgedByItsFirstBytesAndAWrongJudgementFails) {
  TempDir dir;
  const std::string y(100000, 'y');  // longer than the bytes the judgement rests on
  Result r = RunBatch(dir, Child({}, "a\n" + y + "\n", /*pipe=*/true));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a\n" + y + "\n");
  r = RunBatch(dir, Child({}, "a\r\n" + y + "\n", true));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a\r\n" + y + "\r\n");
  // A line end of the other kind after the first bytes: a file target is not written.
  for (const std::string& input : {"a\n" + y + "b\r\n", y + "\n"}) {
    r = RunBatch(dir, Child({"-o", dir.File("piped.txt")}, input, true));
    EXPECT_EQ(r.status, 1);
    ExpectOneErrorLine(r, "give --line-ends=crlf or --line-ends=lf");
    EXPECT_FALSE(std::filesystem::exists(dir.File("piped.txt")));
  }
  r = RunBatch(dir, Child({"--line-ends=crlf"}, "a\n" + y + "b\r\n", true));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a\r\n" + y + "b\r\n");
}

struct Sample {
  const char* option;  // its --from value
  const char* name;    // how the refusal names it
  std::string bytes;
};

std::vector<Sample> Samples(const std::string& text) {
  return {
      {"utf-8", "utf-8", Iconv(text, "UTF-8")},
      {"utf-8", "utf-8-bom", "\xEF\xBB\xBF" + Iconv(text, "UTF-8")},
      {"utf-16", "utf-16le", "\xFF\xFE" + Iconv(text, "UTF-16LE")},
      {"utf-16", "utf-16be", "\xFE\xFF" + Iconv(text, "UTF-16BE")},
      {"euc-jp", "euc-jp", Iconv(text, "EUC-JP")},
      {"iso-2022-jp", "iso-2022-jp", Iconv(text, "ISO-2022-JP")},
  };
}

TEST(BatchEncodings, AnotherEncodingIsRefusedUnlessFromSaysWhatToDo) {
  TempDir dir;
  const std::string text(kuvane::encoding::testing::kProse);
  for (const Sample& s : Samples(text)) {
    Result r = RunOnFile(dir, s.bytes, {});
    EXPECT_EQ(r.status, 1) << s.name;
    ExpectOneErrorLine(r, std::string("the input is ") + s.name + ", not Shift-JIS");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
    // Recognised and converted, then written back as it came.
    for (const std::string& from : {std::string("auto"), std::string(s.option)}) {
      r = RunOnFile(dir, s.bytes, {"--from=" + from, "--expand-tabs"});
      EXPECT_EQ(r.status, 0) << s.name << r.err;
      EXPECT_TRUE(dir.Read("out.txt") == s.bytes) << s.name << " --from=" << from;
    }
    r = RunOnFile(dir, s.bytes, {"--from=auto", "--to=shift-jis"});
    EXPECT_EQ(dir.Read("out.txt"), Iconv(text, "CP932")) << s.name;
    // Read as it is: the bytes pass unconverted.
    r = RunOnFile(dir, s.bytes, {"--from=shift-jis"});
    EXPECT_EQ(r.status, 0) << r.err;
    if (std::string(s.option) != "utf-16") {
      EXPECT_EQ(dir.Read("out.txt"), s.bytes) << s.name;
    }
  }
  // Standard input too.
  const Result r =
      RunBatch(dir, Child({"--from=auto", "--to=utf-8-bom"}, Iconv(text, "EUC-JP"), true));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\xEF\xBB\xBF" + text);
  // Shift-JIS of every kind is not refused: short half-width katakana, full-width text, ASCII.
  for (const char* sjis : {"ｱｲｳ\n", "ｶﾅ", "日本語\n", "plain ASCII\n"}) {
    const Result k = RunOnFile(dir, Iconv(sjis, "CP932"), {});
    EXPECT_EQ(k.status, 0) << sjis << k.err;
  }
}

TEST(BatchEncodings, ToChoosesTheOutput) {
  TempDir dir;
  const std::string text = "日本語\r\nｶﾅ\r\n";
  const std::string utf8 = Iconv(text, "UTF-8");
  struct Case {
    const char* to;
    std::string output;
  } cases[] = {
      {"--to=same", utf8},
      {"--to=shift-jis", Iconv(text, "CP932")},
      {"--to=utf-8", utf8},
      {"--to=utf-8-bom", "\xEF\xBB\xBF" + utf8},
      {"--to=utf-16", "\xFF\xFE" + Iconv(text, "UTF-16LE")},
  };
  for (const Case& c : cases) {
    const Result r = RunOnFile(dir, utf8, {"--from=utf-8", c.to});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("out.txt"), c.output) << c.to;
  }
  // Shift-JIS in, Unicode out.
  const Result r = RunOnFile(dir, Iconv(text, "CP932"), {"--to=utf-16"});
  EXPECT_EQ(dir.Read("out.txt"), "\xFF\xFE" + Iconv(text, "UTF-16LE")) << r.err;
}

TEST(BatchEncodings, EveryCp932CharacterRoundTripsThroughUtf8) {
  TempDir dir;
  std::string sjis;
  int on_line = 0;
  const auto& codes = kuvane::encoding::Cp932Codes();
  for (unsigned code = 0x20; code < 0x10000; ++code) {
    if (!codes.test(code) || code == 0x7F) continue;
    if (code < 0x100) {
      sjis += static_cast<char>(code);
    } else {
      sjis += static_cast<char>(code >> 8);
      sjis += static_cast<char>(code & 0xFF);
    }
    if (++on_line == 40) {
      sjis += "\r\n";
      on_line = 0;
    }
  }
  const std::string utf8 = Iconv(sjis, "UTF-8", "CP932");
  Result r = RunOnFile(dir, utf8, {"--from=utf-8", "--to=shift-jis"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string through_sjis = dir.Read("out.txt");
  r = RunOnFile(dir, through_sjis, {"--to=utf-8"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.Read("out.txt") == utf8);
}

TEST(BatchEncodings, TheSevenTwoWayCharactersEitherWayIn) {
  TempDir dir;
  const std::string cp932 = "～∥－￠￡￢―\n";
  const std::string jis = "〜‖−¢£¬—\n";
  for (const std::string& in : {cp932, jis}) {
    Result r = RunOnFile(dir, in, {"--from=utf-8", "--to=shift-jis"});
    EXPECT_EQ(dir.Read("out.txt"), Iconv(cp932, "CP932")) << in << r.err;
    // Unicode back to Unicode: each in the form it came in, whatever --unicode-forms says.
    r = RunOnFile(dir, in, {"--from=utf-8"});
    EXPECT_EQ(dir.Read("out.txt"), in) << in;
    r = RunOnFile(dir, in, {"--from=utf-8", "--unicode-forms=jis"});
    EXPECT_EQ(dir.Read("out.txt"), in) << in;
  }
  // A Shift-JIS input has one form: --unicode-forms chooses it.
  const std::string sjis = Iconv(cp932, "CP932");
  RunOnFile(dir, sjis, {"--to=utf-8"});
  EXPECT_EQ(dir.Read("out.txt"), cp932);
  RunOnFile(dir, sjis, {"--to=utf-8", "--unicode-forms=jis"});
  EXPECT_EQ(dir.Read("out.txt"), jis);
}

TEST(BatchEncodings, AnUnmappableCharacterStopsWithItsPlaceOrBecomesGeta) {
  TempDir dir;
  const std::string target = dir.Write("out.txt", "kept");
  Result r = RunBatch(dir, Child({"--from=auto", "-o", target, dir.Write("in.txt", "ab\nc☃d\n")}));
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, "in.txt:2:2: U+2603 ☃: no form in shift-jis");
  EXPECT_EQ(dir.Read("out.txt"), "kept");
  r = RunOnFile(dir, "ab\nc☃d☃\n", {"--from=auto", "--unmappable=geta"});
  EXPECT_EQ(r.status, 0);
  ExpectOneErrorLine(r, "2 characters without a form in Shift-JIS written as U+3013");
  EXPECT_EQ(dir.Read("out.txt"), "ab\nc〓d〓\n");
  // On the way out: half-width katakana has no form in ISO-2022-JP.
  const std::string jis = Iconv("アイ\n", "ISO-2022-JP");
  r = RunOnFile(dir, jis, {"--from=auto", "--width=katakana=half"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":1:1: U+FF71 ｱ: no form in iso-2022-jp"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(":1:2: U+FF72 ｲ: no form in iso-2022-jp"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
  r = RunOnFile(dir, jis, {"--from=auto", "--width=katakana=half", "--unmappable=geta"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.txt"), Iconv("〓〓\n", "ISO-2022-JP"));
}

TEST(BatchEncodings, InspectReportsEachFileAndGoesOnAfterAFailure) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "ab\tc\n\x82\xA0\x83\x5C\r\n");
  const std::string b = dir.Write("b.txt", Iconv("日本語\n", "EUC-JP"));
  Result r = RunBatch(dir, Child({"--inspect", "--json", a, dir.File("missing.txt"), b}));
  EXPECT_EQ(r.status, 1);
  ExpectOneErrorLine(r, "missing.txt");
  EXPECT_EQ(r.out,
            "{\"file\":\"" + a +
                "\",\"encoding\":\"shift-jis\",\"crlf\":1,\"lf\":1,\"cr\":0,\"ctrl_z\":null,"
                "\"nul\":0,\"invalid\":0,\"invalid_at\":[],\"halfwidth_kana\":0,"
                "\"fullwidth_alnum\":0,\"fullwidth_space\":0,\"nec_special\":0,"
                "\"nec_selected_ibm\":0,\"ibm_extension\":0,\"user_defined\":0,\"trail_5c\":1,"
                "\"long_lines\":0,\"tabs\":1}\n"
                "{\"file\":\"" +
                b +
                "\",\"encoding\":\"euc-jp\",\"crlf\":0,\"lf\":1,\"cr\":0,\"ctrl_z\":null,"
                "\"nul\":0,\"invalid\":0,\"invalid_at\":[],\"halfwidth_kana\":0,"
                "\"fullwidth_alnum\":0,\"fullwidth_space\":0,\"nec_special\":0,"
                "\"nec_selected_ibm\":0,\"ibm_extension\":0,\"user_defined\":0,\"trail_5c\":0,"
                "\"long_lines\":0,\"tabs\":0}\n");
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  r = RunBatch(dir, Child({"--inspect", a}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with(a + ":\n")) << r.out;
  for (const std::vector<std::string>& usage : {std::vector<std::string>{"--inspect"},
                                                {"--inspect", "--case=upper", a},
                                                {"--inspect", "-o", dir.File("x"), a},
                                                {"--json", a},
                                                {a, b}}) {
    r = RunBatch(dir, Child(usage));
    EXPECT_EQ(r.status, 2) << usage.front() << r.err;
  }
}

}  // namespace
}  // namespace kuvane::batch
