// The vendor-character and dash conversions, beside the character conversions of
// convert_cases.cpp; each worker of the window's pass takes a transform of its own.

#include "convert/code_unification.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "harness.h"
#include "pass/transform.h"
#include "window_pass_of.h"

namespace {

using kuvane::bench::BenchContext;

template <typename Conversion, typename... Args>
void Run(BenchContext& ctx, const Args&... args) {
  kuvane::bench::RunWindowPassOf<Conversion>(ctx, kuvane::Recount::None, args...);
}

}  // namespace

KUVANE_BENCH_CASE("convert: unify codes", "",
                  [](BenchContext& ctx) { Run<kuvane::CodeUnification>(ctx); });

KUVANE_BENCH_CASE("convert: JIS X 0208, full-width letters", "", [](BenchContext& ctx) {
  Run<kuvane::JisX0208Conversion>(ctx, kuvane::AlnumWidth::Full);
});

KUVANE_BENCH_CASE("convert: dashes, every rule", "", [](BenchContext& ctx) {
  Run<kuvane::DashUnification>(
      ctx, kuvane::kHyphenAfterKana | kuvane::kDashBetweenDigits | kuvane::kJoinLongVowels);
});
