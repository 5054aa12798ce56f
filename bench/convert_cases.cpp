// The four character conversions with representative options, each beside the nearest
// conversion that nkf offers (nkf must be installed for the reference timings), and the text
// search of the viewer.

#include <cstdlib>

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/text_search.h"
#include "convert/width_conversion.h"
#include "harness.h"
#include "workfiles/conversion_pass.h"

namespace {

using kuvane::bench::BenchContext;

template <typename Conversion, typename Options>
void RunPass(BenchContext& ctx, const Options& options,
             kuvane::Recount recount = kuvane::Recount::None) {
  Conversion conversion(options);
  kuvane::RunLinePass(ctx.host, ctx.files, conversion, recount);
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

// Finding a text that is not there: the whole work file is read and matched, the find
// command's slowest case before an index of rows exists. grep reads the same bytes.
KUVANE_BENCH_CASE("search: find a missing text", "grep -c 'qzqzqzqz' \"$IN\" > \"$OUT\" || true",
                  [](kuvane::bench::BenchContext& ctx) {
                    if (kuvane::FindNext(ctx.files.m_strCurrentWork, "qzqzqzqz", {})) std::abort();
                  });
