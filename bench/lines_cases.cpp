// The tab and line passes over the generated text, each beside the shell tool that does the
// nearest thing.

#include <string>
#include <vector>

#include "harness.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "workfiles/conversion_pass.h"

namespace {

using kuvane::bench::BenchContext;

void Exchange(BenchContext& ctx, kuvane::TabCommaDirection direction) {
  kuvane::RunBlockPass(ctx.host, ctx.files, kuvane::MakerOf<kuvane::TabCommaExchange>(direction));
}

void DeleteLines(BenchContext& ctx, const kuvane::LineTransformMaker& deletion) {
  kuvane::RunLinePass(ctx.host, ctx.files, deletion, kuvane::Recount::ChunksWritten);
}

}  // namespace

KUVANE_BENCH_CASE("lines: expand tabs", "expand -t 4 \"$IN\" > \"$OUT\"", [](BenchContext& ctx) {
  kuvane::RunLinePass(ctx.host, ctx.files, kuvane::MakerOf<kuvane::TabExpansion>(4),
                      kuvane::Recount::None);
});

KUVANE_BENCH_CASE("lines: tabs to commas", "tr '\\t' ',' < \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    Exchange(ctx, kuvane::TabCommaDirection::TabsToCommas);
                  });

KUVANE_BENCH_CASE("lines: commas to tabs", "tr ',' '\\t' < \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    Exchange(ctx, kuvane::TabCommaDirection::CommasToTabs);
                  });

KUVANE_BENCH_CASE("lines: delete empty lines", "", [](BenchContext& ctx) {
  DeleteLines(ctx, kuvane::MakerOf<kuvane::EmptyLineDeletion>());
});

KUVANE_BENCH_CASE("lines: delete blank lines", "grep -v -E '^[[:space:]]*$' \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    DeleteLines(ctx, kuvane::MakerOf<kuvane::BlankLineDeletion>());
                  });

KUVANE_BENCH_CASE("lines: delete by list", "grep -v '^abc' \"$IN\" > \"$OUT\"",
                  [](BenchContext& ctx) {
                    // A few entries of the kinds users keep: ASCII, a leading space, kanji.
                    const std::vector<std::string> entries{"abc", "~~",       "#",
                                                           "//",  "\x81\x9a", "\x8c\x8e"};
                    DeleteLines(ctx, kuvane::MakerOf<kuvane::ListLineDeletion>(entries, true));
                  });

// The largest list the profile holds, every entry beginning with the same byte as the many lines
// that open with hiragana: three hiragana each, so a line is searched for several bytes before
// it is kept or deleted. Beside the few-entries case, the same pass should take about as long.
KUVANE_BENCH_CASE("lines: delete by a list of 32767 entries sharing a first byte", "",
                  [](BenchContext& ctx) {
                    static const std::vector<std::string> entries = [] {
                      std::vector<std::string> list;
                      for (unsigned i = 0; i < 32767; ++i) {
                        std::string entry;
                        for (unsigned n = i, k = 0; k < 3; ++k, n /= 0x53) {
                          entry += '\x82';
                          entry += static_cast<char>(0x9F + n % 0x53);
                        }
                        list.push_back(entry);
                      }
                      return list;
                    }();
                    DeleteLines(ctx, kuvane::MakerOf<kuvane::ListLineDeletion>(entries, true));
                  });
