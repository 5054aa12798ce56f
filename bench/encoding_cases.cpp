// The inspection report and the conversion to UTF-8 and back over the generated text, streamed
// through the stream buffers as Open and Save will stream them.

#include <string>

#include "encoding/inspection.h"
#include "encoding/transcoder.h"
#include "harness.h"
#include "workfiles/byte_stream.h"

namespace {

using kuvane::bench::BenchContext;
namespace enc = kuvane::encoding;

void ConvertFile(const std::string& from_path, const std::string& to_path, enc::TextEncoding from,
                 enc::TextEncoding to) {
  kuvane::FileReader reader(from_path, kuvane::Mode::Binary);
  kuvane::FileWriter writer(to_path, kuvane::Mode::Binary, kuvane::Create::TruncateNoFollow);
  enc::Transcoder transcoder(from, to, {enc::Unmappable::Geta, {}});
  std::string in(kuvane::kStreamBuffer, '\0');
  std::string out;
  for (;;) {
    const std::size_t n = reader.Read(in.data(), in.size());
    // Emptied before each Feed and Finish, so that every Write hands on this round's bytes and
    // none from the round before.
    out.clear();
    if (n == 0) {
      transcoder.Finish(out);
      writer.Write(out.data(), out.size());
      break;
    }
    // Just the first n bytes belong to this read; after a short read the rest of the buffer still
    // holds older ones.
    transcoder.Feed(std::string_view(in.data(), n), out);
    writer.Write(out.data(), out.size());
  }
  writer.Commit();
}

}  // namespace

KUVANE_BENCH_CASE("encoding: inspect", "", [](BenchContext& ctx) {
  const enc::InspectionReport report = enc::InspectFile(ctx.input);
  // The generated text ends every line with CR LF, so a count of zero means the inspection did not
  // see it, and the run must not pass as a timing.
  if (report.line_ends.crlf == 0) throw std::runtime_error("no lines inspected");
});

KUVANE_BENCH_CASE(
    "encoding: shift-jis to utf-8", "iconv -f CP932 -t UTF-8 \"$IN\" > \"$OUT\"",
    [](BenchContext& ctx) {
      ConvertFile(ctx.input, ctx.output, enc::kShiftJis, {enc::Encoding::Utf8, false});
    });

// The untimed setup writes the UTF-8 copy that both the body and the reference command read. Its
// commas all stand inside the call's parentheses, so the macro takes the lambda as one argument.
KUVANE_BENCH_CASE_WITH_SETUP(
    "encoding: utf-8 to shift-jis", "iconv -f UTF-8 -t CP932 \"$IN.utf8\" > \"$OUT\"",
    [](BenchContext& ctx) {
      ConvertFile(ctx.input, ctx.input + ".utf8", enc::kShiftJis, {enc::Encoding::Utf8, false});
    },
    [](BenchContext& ctx) {
      ConvertFile(ctx.input + ".utf8", ctx.output, {enc::Encoding::Utf8, false}, enc::kShiftJis);
    });
