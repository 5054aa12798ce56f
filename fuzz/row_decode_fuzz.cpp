// The viewer's decoding of one row of Shift-JIS bytes for drawing, over arbitrary bytes:
// - no byte vanishes: a row of n bytes gives at least n/2 characters, a lone lead byte at its
//   end a mark of its own;
// - a row decoded without a mark encodes back, and decodes again to the same text;
// - a well-formed row decodes as its parts do when cut between two characters;
// - control bytes stand for themselves: the row shows the same control characters, in order.

#include <QString>
#include <string>

#include "fuzz_support.h"
#include "platform/shift_jis.h"
#include "ui/sjis_text.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

qsizetype CodePoints(const QString& s) { return static_cast<qsizetype>(s.toUcs4().size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::size_t cut_hint = in.Byte();
  const std::string_view row = in.Rest();

  const QString text = ui::DecodeRow(row);
  FUZZ_CHECK(CodePoints(text) * 2 >= static_cast<qsizetype>(row.size()));
  FUZZ_CHECK(CodePoints(text) <= static_cast<qsizetype>(row.size()) + 1);

  // Where the row's characters start, taking a lead byte with the byte after it.
  std::size_t last_start = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i < row.size();) {
    last_start = i;
    if (cut == 0 && i >= cut_hint % (row.size() + 1)) cut = i;
    i += IsLeadByte(row[i]) && i + 1 < row.size() ? 2 : 1;
  }
  const bool dangling = !row.empty() && last_start == row.size() - 1 && IsLeadByte(row.back());
  if (dangling) FUZZ_CHECK(text.endsWith(QChar(0xFFFD)));

  std::u16string controls_in;
  for (const char byte : row) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x20 || b == 0x7F) controls_in.push_back(b);
  }
  std::u16string controls_out;
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) controls_out.push_back(c.unicode());
  FUZZ_CHECK(controls_in == controls_out);

  if (!text.contains(QChar(0xFFFD))) {
    const std::optional<std::string> back = ui::QStringToSjis(text);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(ui::SjisToQString(*back) == text);
    const QString head = ui::DecodeRow(row.substr(0, cut));
    const QString tail = ui::DecodeRow(row.substr(cut));
    if (!head.contains(QChar(0xFFFD)) && !tail.contains(QChar(0xFFFD))) {
      FUZZ_CHECK(head + tail == text);
    }
  }
  return 0;
}
