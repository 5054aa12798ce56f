// kuvane-bench: see harness.h.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/file_commands.h"
#include "harness.h"

namespace {

using kuvane::bench::BenchCase;
using kuvane::bench::BenchContext;
using kuvane::bench::NullHost;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string dir;
  std::int64_t size_mb = 100;
  // Tells a typed --size-mb from the default: without one, RunMemory uses 1000 MB while RunTable
  // keeps the 100 above.
  bool size_given = false;
  int repeat = 3;
  std::string filter;
  bool memory = false;
  std::string memory_case = "workfiles: identity line pass";
  std::string run_case;  // internal: the child of --memory
  std::string input;     // internal: the child's input
};

// Ends the process with status 2, so callers such as the value lambda in Parse need no result to
// return after it.
[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: kuvane-bench [--dir DIR] [--size-mb N] [--repeat N] [--filter TEXT]\n"
               "       kuvane-bench --memory [--dir DIR] [--size-mb N] [--case NAME]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps i past the value, so the loop's own increment lands on the next option. The following
    // argument is taken whatever it looks like: "--filter --memory" filters by the text
    // "--memory".
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (arg == "--dir") {
      o.dir = value();
    } else if (arg == "--size-mb") {
      o.size_mb = std::atoll(value().c_str());
      o.size_given = true;
    } else if (arg == "--repeat") {
      // Text that is no number reads as 0 and becomes 1, so every case runs at least once and
      // Median has a value to work on.
      o.repeat = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--filter") {
      o.filter = value();
    } else if (arg == "--memory") {
      o.memory = true;
    } else if (arg == "--case") {
      o.memory_case = value();
    } else if (arg == "--run-case") {
      o.run_case = value();
    } else if (arg == "--input") {
      o.input = value();
    } else {
      Usage();
    }
  }
  // Also catches a size that is no number, since atoll gives 0 for it.
  if (o.size_mb <= 0) Usage();
  return o;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs a shell command with $IN and $OUT set; the best time of `repeat` runs, or a negative
// value when the command failed.
double TimeShell(const std::string& command, const std::string& in, const std::string& out,
                 int repeat) {
  ::setenv("IN", in.c_str(), 1);
  ::setenv("OUT", out.c_str(), 1);
  // Negative means no time yet; the steady clock cannot give a negative duration, so the first run
  // always replaces it.
  double best = -1;
  for (int i = 0; i < repeat; ++i) {
    // Done before the clock starts, so each run creates its output afresh and the removal is not
    // timed.
    std::filesystem::remove(out);
    const auto start = Clock::now();
    // The braces make the redirection cover the whole command, not just its last part. The time
    // includes starting the shell, which inherits IN and OUT from this process.
    const int status = std::system(("{ " + command + " ; } 2>/dev/null").c_str());
    const double t = Seconds(Clock::now() - start);
    if (status != 0) return -1;
    best = best < 0 ? t : std::min(best, t);
  }
  std::filesystem::remove(out);
  return best;
}

// The work files as Open leaves them for `input`.
kuvane::WorkFileSet Prepare(NullHost& host, const std::string& input) {
  kuvane::WorkFileSet files;
  host.file_choice = kuvane::FileChoice{input, std::filesystem::path(input).filename().string()};
  kuvane::OnFileOpen(host, files);
  // RunTable hands this same host to every case, so the choice made for this Open must not linger.
  host.file_choice.reset();
  return files;
}

// The whole name must match, unlike --filter, which accepts any part of it. Null when no case has
// the name.
const BenchCase* FindCase(const std::string& name) {
  for (const BenchCase& c : kuvane::bench::RegisteredCases())
    if (c.name == name) return &c;
  return nullptr;
}

// A directory given with --dir can be used again, which lets GenerateInput find its earlier text;
// otherwise each run gets a new one.
std::string MakeDirectory(const Options& o) {
  if (!o.dir.empty()) {
    std::filesystem::create_directories(o.dir);
    return std::filesystem::absolute(o.dir).string();
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "kuvane-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

std::string GenerateInput(const std::string& dir, std::int64_t size_mb) {
  const std::string input = dir + "/bench-input.txt";
  const std::int64_t bytes = size_mb * 1000 * 1000;
  std::error_code ec;
  // A missing file makes file_size return the largest value, which passes the size test, so ec
  // must be tested too. A larger file is kept: after a 1000 MB run, asking for 100 MB still
  // measures 1000, and callers therefore take the size from the file.
  if (std::filesystem::file_size(input, ec) < static_cast<std::uintmax_t>(bytes) || ec) {
    std::printf("generating %lld MB of Shift-JIS text in %s ...\n", static_cast<long long>(size_mb),
                dir.c_str());
    std::fflush(stdout);
    kuvane::bench::GenerateText(input, bytes);
  }
  return input;
}

// The child of --memory: prepare and run one case once.
int RunChild(const Options& o) {
  const BenchCase* c = FindCase(o.run_case);
  if (c == nullptr) return 3;
  NullHost host;
  kuvane::WorkFileSet files = Prepare(host, o.input);
  BenchContext ctx{o.input, o.input + ".out", files, host,
                   static_cast<std::int64_t>(std::filesystem::file_size(o.input))};
  if (c->setup) c->setup(ctx);
  c->run(ctx);
  std::filesystem::remove(ctx.output);
  return 0;
}

int RunMemory(const Options& o, const std::string& dir) {
  // Checked before the input is generated, so a mistyped name fails at once.
  if (FindCase(o.memory_case) == nullptr) {
    std::fprintf(stderr, "no case named \"%s\"\n", o.memory_case.c_str());
    return 2;
  }
  const std::string input = GenerateInput(dir, o.size_given ? o.size_mb : 1000);
  // The case runs in a fresh process image, so its peak memory excludes whatever this process
  // used, such as for generating the text.
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/proc/self/exe", "kuvane-bench", "--run-case", o.memory_case.c_str(), "--input",
            input.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  const auto start = Clock::now();
  // A failed fork stops the test before wait4, and the exit status is read only after a normal
  // exit. A failed exec arrives here as status 127.
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the measured run failed\n");
    return 1;
  }
  const double t = Seconds(Clock::now() - start);
  const double mb = static_cast<double>(std::filesystem::file_size(input)) / 1e6;
  // Linux reports ru_maxrss in KiB, hence the division: 32768 prints as 32.0.
  std::printf("%s over %.0f MB (Open, then the case): %.2f s, peak RSS %.1f MB (target < 32 MB)\n",
              o.memory_case.c_str(), mb, t, static_cast<double>(usage.ru_maxrss) / 1024.0);
  for (const char* name : {"___WORK1.TMP", "___WORK2.TMP"})
    std::filesystem::remove(dir + "/" + name);
  return 0;
}

// Takes a copy, so sorting leaves the caller's order alone. {3, 1, 2} gives 2, {1, 2, 4, 8} gives
// 3, and an empty list gives -1.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? -1 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The floor: read() and write() with 128 KiB buffers.
const std::string kReadWrite = std::string("\"") + KUVANE_READ_WRITE + "\" \"$IN\" \"$OUT\"";

int RunTable(const Options& o, const std::string& dir) {
  const std::string input = GenerateInput(dir, o.size_mb);
  const std::string output = dir + "/bench-output.txt";
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(input));
  const double mb = static_cast<double>(bytes) / 1e6;

  // Read the input once, so that every case and cp start from the page cache.
  TimeShell("cat \"$IN\" > /dev/null", input, output, 1);
  NullHost host;
  const kuvane::WorkFileSet prepared = Prepare(host, input);
  std::vector<double> cps;
  std::vector<double> floors;
  for (int i = 0; i < o.repeat; ++i) {
    floors.push_back(TimeShell(kReadWrite, input, output, 1));
    cps.push_back(TimeShell("cp \"$IN\" \"$OUT\"", input, output, 1));
  }
  const double cp = Median(cps);
  const double floor = Median(floors);

  std::printf("\ninput: %s, %.1f MB; medians of %d runs, each beside a run of read+write\n\n",
              input.c_str(), mb, o.repeat);
  std::printf("%-42s %9s %9s %9s %8s %12s\n", "case", "MB/s", "time ms", "x rw", "x cp",
              "reference ms");
  std::printf("%-42s %9.0f %9.1f %9.2f %8.2f %12s\n", "read+write (128 KiB)", mb / floor,
              floor * 1e3, 1.0, floor / cp, "");
  std::printf("%-42s %9.0f %9.1f %9.2f %8.2f %12s\n", "cp", mb / cp, cp * 1e3, cp / floor, 1.0, "");
  int failures = 0;
  for (const BenchCase& c : kuvane::bench::RegisteredCases()) {
    if (!o.filter.empty() && c.name.find(o.filter) == std::string::npos) continue;
    std::vector<double> times;
    std::vector<double> ratios;
    for (int i = 0; i < o.repeat; ++i) {
      // The floor is measured again beside every run, so that both see the same load.
      const double f = TimeShell(kReadWrite, input, output, 1);
      kuvane::WorkFileSet files = prepared;
      // Every run writes a new file, as cp does: the cost of dropping the previous run's
      // output is nobody's.
      std::filesystem::remove(files.other_work);
      std::filesystem::remove(output);
      BenchContext ctx{input, output, files, host, bytes};
      if (c.setup) c.setup(ctx);
      const auto start = Clock::now();
      try {
        c.run(ctx);
      } catch (const std::exception& e) {
        std::printf("%-42s failed: %s\n", c.name.c_str(), e.what());
        times.clear();
        ++failures;
        break;
      }
      const double t = Seconds(Clock::now() - start);
      times.push_back(t);
      ratios.push_back(t / f);
      std::filesystem::remove(output);
    }
    if (times.empty()) continue;
    const double t = Median(times);
    std::string reference;
    if (!c.reference.empty()) {
      const double r = TimeShell(c.reference, input, output, o.repeat);
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", r * 1e3);
      reference = r < 0 ? "n/a" : text;
    }
    std::printf("%-42s %9.0f %9.1f %9.2f %8.2f %12s\n", c.name.c_str(), mb / t, t * 1e3,
                Median(ratios), t / cp, reference.c_str());
    std::fflush(stdout);
  }
  for (const char* name : {"___WORK1.TMP", "___WORK2.TMP"})
    std::filesystem::remove(dir + "/" + name);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  try {
    // Must come before MakeDirectory, which would create a temporary directory the child has no
    // use for: it writes beside its input.
    if (!o.run_case.empty()) return RunChild(o);
    const std::string dir = MakeDirectory(o);
    return o.memory ? RunMemory(o, dir) : RunTable(o, dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kuvane-bench: %s\n", e.what());
    return 1;
  }
}
