// The vendor-character and dash conversions, beside the character conversions of
// convert_cases.cpp.

#include "convert/code_unification.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "harness.h"
#include "workfiles/conversion_pass.h"

namespace {

using kuvane::bench::BenchContext;

void Run(BenchContext& ctx, kuvane::LineTransform& transform) {
  kuvane::RunLinePass(ctx.host, ctx.files, transform, kuvane::Recount::None);
}

}  // namespace

KUVANE_BENCH_CASE("convert: unify codes", "", [](BenchContext& ctx) {
  kuvane::CodeUnification unify;
  Run(ctx, unify);
});

KUVANE_BENCH_CASE("convert: JIS X 0208, full-width letters", "", [](BenchContext& ctx) {
  kuvane::JisX0208Conversion jis(kuvane::AlnumWidth::Full);
  Run(ctx, jis);
});

KUVANE_BENCH_CASE("convert: dashes, every rule", "", [](BenchContext& ctx) {
  kuvane::DashUnification dashes(kuvane::kHyphenAfterKana | kuvane::kDashBetweenDigits |
                                 kuvane::kJoinLongVowels);
  Run(ctx, dashes);
});
