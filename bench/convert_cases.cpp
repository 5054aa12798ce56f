// The four character conversions with representative options, each beside the nearest
// conversion that nkf offers (nkf must be installed for the reference timings). The cases "in
// memory" run the character walk alone over the input's chunks held in memory, so that the
// block scan's strategies and kernels can be weighed without the file I/O around them.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "harness.h"
#include "pass/transform.h"
#include "window_pass_of.h"
#include "workfiles/chunk_reader.h"
#include "workfiles/text_search.h"

namespace {

using kuvane::bench::BenchContext;

template <typename Conversion, typename Options>
void RunPass(BenchContext& ctx, const Options& options,
             kuvane::Recount recount = kuvane::Recount::None) {
  kuvane::bench::RunWindowPassOf<Conversion>(ctx, recount, options);
}

// The input, and its chunks as the line pass cuts them: lines of up to kChunkLimit bytes.
struct InMemory {
  std::string text;
  std::vector<std::string_view> chunks;
  // The text as a pass hands it over whole: runs of about a piece, each cut after a line feed,
  // and a copy of it that the in-place cases rewrite.
  std::vector<std::string_view> runs;
  std::string rewritten;
};
InMemory& Loaded() {
  static InMemory memory;
  return memory;
}

void LoadInput(BenchContext& ctx) {
  InMemory& memory = Loaded();
  if (!memory.text.empty()) return;
  std::ifstream in(ctx.input, std::ios::binary);
  memory.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::string_view text = memory.text;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    end = std::min(end, at + kuvane::kChunkLimit);
    memory.chunks.push_back(text.substr(at, end - at));
    at = end;
  }
  constexpr std::size_t kRun = 1 << 20;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + kRun >= text.size() ? text.size() : text.find('\n', at + kRun);
    end = end == std::string_view::npos ? text.size() : end + 1;
    memory.runs.push_back(text.substr(at, end - at));
    at = end;
  }
  memory.rewritten = memory.text;
}

// Counts what it is given, so that nothing is optimised away.
class CountingSink final : public kuvane::ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    bytes += size;
    if (size != 0) last ^= static_cast<unsigned char>(data[size - 1]);
  }
  std::size_t bytes = 0;
  unsigned last = 0;
};

template <typename Conversion, typename Options>
void RunInMemory(const Options& options) {
  Conversion conversion(options);
  CountingSink sink;
  kuvane::PassOutput out(sink);
  for (std::string_view chunk : Loaded().chunks) {
    out.SetChunk(chunk);
    conversion.Chunk(chunk, out);
  }
  conversion.Finish(out);
  if (sink.bytes == 0) std::printf("(no output)\n");
}

template <typename Conversion, typename Options>
void RunWholeRuns(const Options& options) {
  Conversion conversion(options);
  CountingSink sink;
  kuvane::PassOutput out(sink);
  for (std::string_view run : Loaded().runs) conversion.Chunk(run, out);
  conversion.Finish(out);
  if (sink.bytes == 0) std::printf("(no output)\n");
}

// Each run rewrites the copy the other way from the run before, so that every run has the
// same work to do.
template <typename Conversion>
void RunInPlace() {
  static bool forth = false;
  forth = !forth;
  Conversion conversion(static_cast<std::int16_t>(forth ? 1 : 0));
  std::string& text = Loaded().rewritten;
  std::size_t at = 0;
  for (std::string_view run : Loaded().runs) {
    if (!conversion.RewriteInPlace(text.data() + at, run.size())) {
      std::printf("(not rewritten in place)\n");
      return;
    }
    at += run.size();
  }
}

}  // namespace

KUVANE_BENCH_CASE("convert: width, narrow letters, digits, symbols",
                  "nkf -S -s -x -Z0 \"$IN\" > \"$OUT\"", [](BenchContext& ctx) {
                    RunPass<kuvane::WidthConversion>(ctx, kuvane::WidthGroupOptions{0, 0, 2, 2, 2});
                  });

KUVANE_BENCH_CASE("convert: width, widen katakana", "nkf -S -s \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    RunPass<kuvane::WidthConversion>(ctx, kuvane::WidthGroupOptions{0, 1, 0, 0, 0});
                  });

KUVANE_BENCH_CASE("convert: width, every group", "", [](BenchContext& ctx) {
  RunPass<kuvane::WidthConversion>(ctx, kuvane::WidthGroupOptions{1, 2, 1, 1, 1});
});

KUVANE_BENCH_CASE("convert: symbols, every group widened", "", [](BenchContext& ctx) {
  RunPass<kuvane::SymbolConversion>(ctx, std::array<std::int16_t, 7>{1, 1, 1, 1, 1, 1, 1});
});

KUVANE_BENCH_CASE("convert: symbols, every group narrowed", "", [](BenchContext& ctx) {
  RunPass<kuvane::SymbolConversion>(ctx, std::array<std::int16_t, 7>{2, 2, 2, 2, 2, 2, 2});
});

KUVANE_BENCH_CASE("convert: letter case, lower", "", [](BenchContext& ctx) {
  RunPass<kuvane::CaseConversion>(ctx, std::int16_t{1}, kuvane::Recount::ChunksRead);
});

KUVANE_BENCH_CASE("convert: kana, hiragana to katakana",
                  "nkf -S -s -x --katakana \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) { RunPass<kuvane::KanaConversion>(ctx, std::int16_t{1}); });

KUVANE_BENCH_CASE("convert: kana, katakana to hiragana",
                  "nkf -S -s -x --hiragana \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) { RunPass<kuvane::KanaConversion>(ctx, std::int16_t{0}); });

// One case per block strategy: copying between the characters that change (the width and
// symbol cases), rewriting a copy in place with lookups (kana), and with the single bytes
// patched by the kernel (letter case).
KUVANE_BENCH_CASE_WITH_SETUP(
    "convert in memory: width, narrow letters, digits, symbols", "", LoadInput, [](BenchContext&) {
      RunInMemory<kuvane::WidthConversion>(kuvane::WidthGroupOptions{0, 0, 2, 2, 2});
    });

KUVANE_BENCH_CASE_WITH_SETUP(
    "convert in memory: width, widen katakana", "", LoadInput, [](BenchContext&) {
      RunInMemory<kuvane::WidthConversion>(kuvane::WidthGroupOptions{0, 1, 0, 0, 0});
    });

KUVANE_BENCH_CASE_WITH_SETUP(
    "convert in memory: width, every group", "", LoadInput, [](BenchContext&) {
      RunInMemory<kuvane::WidthConversion>(kuvane::WidthGroupOptions{1, 2, 1, 1, 1});
    });

KUVANE_BENCH_CASE_WITH_SETUP(
    "convert in memory: symbols, every group widened", "", LoadInput, [](BenchContext&) {
      RunInMemory<kuvane::SymbolConversion>(std::array<std::int16_t, 7>{1, 1, 1, 1, 1, 1, 1});
    });

KUVANE_BENCH_CASE_WITH_SETUP("convert in memory: letter case, lower", "", LoadInput,
                             [](BenchContext&) {
                               RunInMemory<kuvane::CaseConversion>(std::int16_t{1});
                             });

KUVANE_BENCH_CASE_WITH_SETUP("convert in memory: kana, hiragana to katakana", "", LoadInput,
                             [](BenchContext&) {
                               RunInMemory<kuvane::KanaConversion>(std::int16_t{1});
                             });

// The same, over the CR LF text in runs of about a piece as a pass hands them over whole.
KUVANE_BENCH_CASE_WITH_SETUP(
    "convert whole runs: width, narrow letters, digits, symbols", "", LoadInput, [](BenchContext&) {
      RunWholeRuns<kuvane::WidthConversion>(kuvane::WidthGroupOptions{0, 0, 2, 2, 2});
    });

KUVANE_BENCH_CASE_WITH_SETUP(
    "convert whole runs: width, widen katakana", "", LoadInput, [](BenchContext&) {
      RunWholeRuns<kuvane::WidthConversion>(kuvane::WidthGroupOptions{0, 1, 0, 0, 0});
    });

KUVANE_BENCH_CASE_WITH_SETUP(
    "convert whole runs: symbols, every group widened", "", LoadInput, [](BenchContext&) {
      RunWholeRuns<kuvane::SymbolConversion>(std::array<std::int16_t, 7>{1, 1, 1, 1, 1, 1, 1});
    });

KUVANE_BENCH_CASE_WITH_SETUP("convert whole runs: letter case, lower", "", LoadInput,
                             [](BenchContext&) {
                               RunWholeRuns<kuvane::CaseConversion>(std::int16_t{1});
                             });

KUVANE_BENCH_CASE_WITH_SETUP("convert whole runs: kana, hiragana to katakana", "", LoadInput,
                             [](BenchContext&) {
                               RunWholeRuns<kuvane::KanaConversion>(std::int16_t{1});
                             });

// Rewritten where the runs lie, upper and lower case (or katakana and hiragana) by turns.
KUVANE_BENCH_CASE_WITH_SETUP("convert in place: letter case, by turns", "", LoadInput,
                             [](BenchContext&) { RunInPlace<kuvane::CaseConversion>(); });

KUVANE_BENCH_CASE_WITH_SETUP("convert in place: kana, by turns", "", LoadInput,
                             [](BenchContext&) { RunInPlace<kuvane::KanaConversion>(); });

// Finding a text that is not there: the whole work file is read and matched, the find
// command's slowest case before an index of rows exists. grep reads the same bytes.
KUVANE_BENCH_CASE("search: find a missing text", "grep -c 'qzqzqzqz' \"$IN\" > \"$OUT\" || true",
                  [](kuvane::bench::BenchContext& ctx) {
                    if (kuvane::FindNext(ctx.files.current_work, "qzqzqzqz", {})) std::abort();
                  });
