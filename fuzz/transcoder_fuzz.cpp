// The transcoder over arbitrary bytes from each encoding, to Shift-JIS and from it. Properties:
// - fed in pieces of any size it gives the bytes and the problems it gives fed whole;
// - no problem names a character beyond Unicode: such bytes are no character;
// - with the geta mark, every problem is replaced and the output is usable;
// - what Shift-JIS writes in UTF-8 without a problem reads back as it was.

#include <string>

#include "encoding/transcoder.h"
#include "fuzz_support.h"

using namespace kuvane;
using namespace kuvane::encoding;
using namespace kuvane::fuzz;

namespace {

struct Result {
  std::string bytes;
  TranscodeReport report;
};

Result Run(std::string_view input, TextEncoding from, TextEncoding to, TranscodeOptions options,
           std::size_t step) {
  Transcoder transcoder(from, to, options);
  Result result;
  for (std::size_t i = 0; i < input.size(); i += step)
    transcoder.Feed(input.substr(i, step), result.bytes);
  transcoder.Finish(result.bytes);
  result.report = transcoder.report();
  return result;
}

bool SameProblems(const TranscodeReport& a, const TranscodeReport& b) {
  if (a.problem_count != b.problem_count || a.replaced != b.replaced ||
      a.problems.size() != b.problems.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.problems.size(); ++i) {
    const TranscodeProblem& p = a.problems[i];
    const TranscodeProblem& q = b.problems[i];
    if (p.kind != q.kind || p.line != q.line || p.column != q.column ||
        p.character != q.character || p.bytes != q.bytes) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t choice = in.Byte();
  const auto source = static_cast<Encoding>(choice % 6);
  const TextEncoding other{source, (choice & 8) != 0 && source != Encoding::ShiftJis};
  const TextEncoding sjis{Encoding::ShiftJis, false};
  const bool to_sjis = source != Encoding::ShiftJis && (choice & 16) == 0;
  const TextEncoding from = to_sjis ? other : sjis;
  const TextEncoding to = to_sjis ? sjis : TextEncoding{Encoding::Utf8, false};
  const TranscodeOptions options{(choice & 32) != 0 ? Unmappable::Geta : Unmappable::Error,
                                 (choice & 64) != 0 ? UnicodeForms::Jis : UnicodeForms::Cp932};
  const std::size_t step = 1 + in.Byte() % 13;
  const std::string_view text = in.Rest();

  const Result whole = Run(text, from, to, options, text.size() + 1);
  const Result pieces = Run(text, from, to, options, step);
  FUZZ_CHECK(pieces.bytes == whole.bytes);
  FUZZ_CHECK(SameProblems(pieces.report, whole.report));
  for (const TranscodeProblem& problem : whole.report.problems) {
    FUZZ_CHECK(problem.character <= 0x10FFFF);
    FUZZ_CHECK(problem.character < 0xD800 || problem.character > 0xDFFF);
  }
  if (options.unmappable == Unmappable::Geta) {
    FUZZ_CHECK(whole.report.replaced == whole.report.problem_count);
  }
  if (!to_sjis && whole.report.problem_count == 0 && options.forms == UnicodeForms::Cp932) {
    const Result back = Run(whole.bytes, to, sjis, options, step);
    FUZZ_CHECK(back.report.problem_count == 0);
    // A code that repeats another reads back as the one code page 932 writes for it.
    const Result again = Run(back.bytes, sjis, to, options, step);
    FUZZ_CHECK(again.bytes == whole.bytes);
  }
  return 0;
}
