// The vendor-character and dash conversions over arbitrary bytes. Properties:
// - the result does not depend on where the chunks end (pieces of any length);
// - unifying codes twice gives what unifying once gives;
// - the JIS X 0208 conversion counts the same characters however the text is cut;
// - with no rule chosen the dash conversion returns its input;
// - each takes the text's CR LF form in runs cut anywhere (and unifying codes rewrites it where
//   it lies) as the CR LF form of its text-mode result.

#include <cstdint>
#include <memory>
#include <string>

#include "convert/code_unification.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "fuzz_support.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

std::string InPieces(LineTransform& transform, std::string_view bytes, std::size_t step) {
  StringSink sink;
  PassOutput out(sink);
  for (std::size_t i = 0; i < bytes.size(); i += step) transform.Chunk(bytes.substr(i, step), out);
  transform.Finish(out);
  return sink.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t rules = in.Byte() & 7;
  const AlnumWidth width = in.Byte() & 1 ? AlnumWidth::Full : AlnumWidth::Half;
  const std::size_t step = 1 + in.Byte() % 24;
  const std::string_view text = in.Rest();

  CodeUnification unify;
  const std::string unified = RunTransform(unify, text).bytes;
  CodeUnification unify_pieces;
  FUZZ_CHECK(InPieces(unify_pieces, text, step) == unified);
  CodeUnification again;
  FUZZ_CHECK(RunTransform(again, unified).bytes == unified);

  JisX0208Conversion jis(width);
  const std::string plain = RunTransform(jis, text).bytes;
  JisX0208Conversion jis_pieces(width);
  FUZZ_CHECK(InPieces(jis_pieces, text, step) == plain);
  FUZZ_CHECK(jis_pieces.unconverted() == jis.unconverted());

  DashUnification dashes(rules);
  const std::string dashed = RunTransform(dashes, text).bytes;
  DashUnification dashes_pieces(rules);
  FUZZ_CHECK(InPieces(dashes_pieces, text, step) == dashed);
  DashUnification none(0);
  FUZZ_CHECK(RunTransform(none, text).bytes == text);

  CheckRawRuns([] { return std::make_unique<CodeUnification>(); }, text, step);
  CheckRawRuns([&] { return std::make_unique<JisX0208Conversion>(width); }, text, step);
  CheckRawRuns([&] { return std::make_unique<DashUnification>(rules); }, text, step);
  return 0;
}
