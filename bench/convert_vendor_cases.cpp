// The vendor-character and dash conversions, beside the character conversions of
// convert_cases.cpp; each worker of the window's pass takes a transform of its own.

#include "convert/code_unification.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "harness.h"
#include "workfiles/conversion_pass.h"

namespace {

using kuvane::bench::BenchContext;

void Run(BenchContext& ctx, const kuvane::LineTransformMaker& make) {
  kuvane::RunLinePass(ctx.host, ctx.files, make, kuvane::Recount::None);
}

}  // namespace

KUVANE_BENCH_CASE("convert: unify codes", "",
                  [](BenchContext& ctx) { Run(ctx, kuvane::MakerOf<kuvane::CodeUnification>()); });

KUVANE_BENCH_CASE("convert: JIS X 0208, full-width letters", "", [](BenchContext& ctx) {
  Run(ctx, kuvane::MakerOf<kuvane::JisX0208Conversion>(kuvane::AlnumWidth::Full));
});

KUVANE_BENCH_CASE("convert: dashes, every rule", "", [](BenchContext& ctx) {
  Run(ctx, kuvane::MakerOf<kuvane::DashUnification>(
               kuvane::kHyphenAfterKana | kuvane::kDashBetweenDigits | kuvane::kJoinLongVowels));
});
