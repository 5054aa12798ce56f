#pragma once

// kuvane-bench: one program that measures every registered case on a generated Shift-JIS text
// file (100 MB by default) against `cp` of the same file, in the same run.
//
// Adding cases: put them into a file bench/<module>_cases.cpp (picked up by the build without
// further changes) and register each one at namespace scope:
//
//   #include "harness.h"
//
//   KUVANE_BENCH_CASE("tabs: expand", "expand -t 4 \"$IN\" > \"$OUT\"",
//                     [](kuvane::bench::BenchContext& ctx) {
//                       kuvane::bench::RunWindowPassOf<kuvane::TabExpansion>(
//                           ctx, kuvane::Recount::None, 4);
//                     });
//
// The first argument names the case ("module: what"); the second is a reference shell command
// timed beside it ("" for none), run by /bin/sh with $IN set to the input file and $OUT to a
// scratch output path (its stderr is discarded). The body is timed whole; a case that must
// prepare something untimed registers with KUVANE_BENCH_CASE_WITH_SETUP(name, reference,
// setup, body). Before every run the context is reset, and the previous run's output
// (ctx.output, the work file a pass writes) is removed, since cp too writes a new file:
//
//   ctx.input   the generated text (CR LF line ends, kana, kanji, ASCII, tabs, blank lines,
//               some lines over 318 bytes), already in the page cache
//   ctx.output  a scratch path beside it for a case that writes a file of its own
//   ctx.files   a WorkFileSet as Open leaves it for ctx.input: ___WORK1.TMP is the current
//               result and holds the input's text, so a pass reads it and writes ___WORK2.TMP
//   ctx.host    a Host that shows nothing, answers Yes and ends every dialog with OK
//   ctx.bytes   the size of ctx.input
//
// Usage: kuvane-bench [--dir DIR] [--size-mb N] [--repeat N] [--filter TEXT]
//        kuvane-bench --memory [--dir DIR] [--size-mb N] [--case NAME]
// --memory runs one case (by default the identity line pass) over a 1 GB file in a child
// process and prints the child's peak resident memory.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/host.h"
#include "workfiles/work_file_set.h"

namespace kuvane::bench {

// Shows nothing; every question is answered Yes and every dialog ends with OK as preselected.
// The file dialogs return `file_choice` (none: cancelled).
class NullHost final : public Host {
 public:
  std::optional<FileChoice> file_choice;

  Reply ShowMessage(std::string_view, std::string_view, Buttons buttons, Icon) override {
    return buttons == Buttons::Ok ? Reply::Ok : Reply::Yes;
  }
  void Beep() override {}
  std::optional<FileChoice> ChooseFileToOpen(std::string_view) override { return file_choice; }
  std::optional<FileChoice> ChooseFileToSave(std::string_view) override { return file_choice; }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  void SetCaption(std::string_view) override {}
  void SetStatusPane(int, std::string_view) override {}
  void RequestRepaint(bool) override {}
  bool RunDialog(const DialogRequest&) override { return true; }
  void ShowReport(std::string_view, std::string_view, const std::vector<ReportRow>&) override {}
};

struct BenchContext {
  std::string input;
  std::string output;
  WorkFileSet& files;
  Host& host;
  std::int64_t bytes = 0;
};

struct BenchCase {
  std::string name;
  std::string reference;  // shell command, or empty
  std::function<void(BenchContext&)> run;
  std::function<void(BenchContext&)> setup;  // untimed, before every run; may be empty
};

// Adds a case; returns its number. Used through KUVANE_BENCH_CASE.
int RegisterCase(std::string name, std::string reference, std::function<void(BenchContext&)> run,
                 std::function<void(BenchContext&)> setup = {});
const std::vector<BenchCase>& RegisteredCases();

// Writes the deterministic test text of about `bytes` bytes to `path`.
void GenerateText(const std::string& path, std::int64_t bytes);

}  // namespace kuvane::bench

#define KUVANE_BENCH_CONCAT2(a, b) a##b
#define KUVANE_BENCH_CONCAT(a, b) KUVANE_BENCH_CONCAT2(a, b)
#define KUVANE_BENCH_CASE(name, reference, ...)                           \
  static const int KUVANE_BENCH_CONCAT(kuvane_bench_case_, __COUNTER__) = \
      ::kuvane::bench::RegisterCase(name, reference, __VA_ARGS__)
// As KUVANE_BENCH_CASE, with an untimed setup run before every timed run. The body comes last
// so that it may hold commas; the setup must not (name a function if it needs them).
#define KUVANE_BENCH_CASE_WITH_SETUP(name, reference, setup, ...)         \
  static const int KUVANE_BENCH_CONCAT(kuvane_bench_case_, __COUNTER__) = \
      ::kuvane::bench::RegisterCase(name, reference, __VA_ARGS__, setup)
