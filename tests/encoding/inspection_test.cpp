// The inspection report on fixtures holding each kind of content, read as real files.

#include "encoding/inspection.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding_samples.h"
#include "temp_dir.h"

namespace kuvane::encoding {
namespace {

using kuvane::testing::TempDir;

InspectionReport Inspect(std::string_view bytes, std::size_t step = 0) {
  Inspector inspector;
  if (step == 0) step = bytes.size() + 1;
  for (std::size_t i = 0; i < bytes.size(); i += step) inspector.Feed(bytes.substr(i, step));
  return inspector.Finish();
}

// One line of each kind; the comments give the places of the bytes that matter.
std::string Fixture() {
  std::string f;
  f += "ab\tc\x81\x40\x82\x60\x82\x4F\r\n";                   // tab, full-width space, Ａ, ０
  f += "\xB1\xDF\x87\x40\xED\x40\xFA\x40\xF0\x40\x83\x5C\n";  // ｱﾟ ① NEC-IBM IBM user ソ
  // 3:2 undefined pair, 3:5 0x80, 3:6 0xA0, 3:7 0xFD, 3:8 a lead byte before a lone CR, NUL.
  f += "x\x85\x40y\x80\xA0\xFD\x82\rz";
  f += '\0';
  f += "\r\n";
  f += std::string(318, 'L') + "\n";    // long: 319 bytes with its line end
  f += std::string(317, 'S') + "\r\n";  // 318 bytes with its line end: one chunk
  f += "\x1A"
       "tail\x82";  // Ctrl-Z, and a lead byte at the end at 6:6
  return f;
}

TEST(Inspection, ReportsEachKindOfContent) {
  const std::string fixture = Fixture();
  InspectionReport r = Inspect(fixture);
  r.file = "fixture.txt";
  EXPECT_EQ(
      FormatInspectionJson(r),
      "{\"file\":\"fixture.txt\",\"encoding\":\"shift-jis\",\"crlf\":3,\"lf\":2,\"cr\":1,"
      "\"ctrl_z\":" +
          std::to_string(fixture.find('\x1A')) +
          ",\"nul\":1,\"invalid\":6,\"invalid_at\":[\"3:2\",\"3:5\",\"3:6\",\"3:7\",\"3:8\"],"
          "\"halfwidth_kana\":2,\"fullwidth_alnum\":2,\"fullwidth_space\":1,\"nec_special\":1,"
          "\"nec_selected_ibm\":1,\"ibm_extension\":1,\"user_defined\":1,\"trail_5c\":1,"
          "\"long_lines\":1,\"tabs\":1}");
  EXPECT_TRUE(r.line_ends.mixed());
  // Pieces of any size give the same report.
  for (const std::size_t step : {1, 2, 3, 317}) {
    InspectionReport pieces = Inspect(fixture, step);
    pieces.file = r.file;
    EXPECT_EQ(FormatInspectionJson(pieces), FormatInspectionJson(r)) << step;
  }
}

TEST(Inspection, LongLinesAreThoseTheChunkReaderSplits) {
  struct Case {
    std::size_t length;
    std::string_view end;
    bool long_line;
  };
  const Case cases[] = {
      {317, "\n", false}, {318, "\n", true}, {317, "\r\n", false}, {318, "\r\n", true},
      {318, "", false},   {319, "", true},   {318, "\r", true},  // a lone CR is a byte of the line,
                                                                 // the last one without a line end
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.length, 'x') + std::string(c.end);
    EXPECT_EQ(Inspect(text).long_lines, c.long_line ? 1 : 0) << c.length << " " << c.end.size();
  }
}

TEST(Inspection, RangeEdgesOfTheVendorAreas) {
  struct Case {
    std::string bytes;
    std::int64_t InspectionReport::*field;
  };
  const Case cases[] = {
      {"\x87\x40", &InspectionReport::nec_special},
      {"\x87\x9C", &InspectionReport::nec_special},
      {"\xED\x40", &InspectionReport::nec_selected_ibm},
      {"\xEE\xFC", &InspectionReport::nec_selected_ibm},
      {"\xFA\x40", &InspectionReport::ibm_extension},
      {"\xFC\x4B", &InspectionReport::ibm_extension},
      {"\xF0\x40", &InspectionReport::user_defined},
      {"\xF9\xFC", &InspectionReport::user_defined},
      {"\x82\x4F", &InspectionReport::fullwidth_alnum},
      {"\x82\x9A", &InspectionReport::fullwidth_alnum},
      {"\xA1", &InspectionReport::halfwidth_kana},
      {"\xDF", &InspectionReport::halfwidth_kana},
  };
  for (const Case& c : cases) {
    const InspectionReport r = Inspect(c.bytes);
    EXPECT_EQ(r.*c.field, 1) << std::hex << static_cast<unsigned>(c.bytes[0] & 0xFF);
    EXPECT_EQ(r.invalid, 0);
  }
  // Just outside: 8240-824E and 829B-829E are not letters or digits; 879D and FC4C are not
  // characters at all; 0xA0 and 0xE0 are not half-width kana.
  for (const std::string bytes : {"\x82\x4E", "\x82\x9B", "\x87\x9D", "\xFC\x4C", "\xA0"}) {
    const InspectionReport r = Inspect(bytes);
    EXPECT_EQ(r.fullwidth_alnum + r.nec_special + r.ibm_extension + r.halfwidth_kana, 0);
  }
}

TEST(Inspection, FilesInEachEncoding) {
  TempDir dir;
  const std::string sjis = Fixture();
  InspectionReport r = InspectFile(dir.Write("sjis.txt", sjis));
  EXPECT_EQ(r.file, dir.File("sjis.txt"));
  InspectionReport direct = Inspect(sjis);
  direct.file = r.file;
  EXPECT_EQ(FormatInspectionJson(r), FormatInspectionJson(direct));

  // Another encoding is reported as its Shift-JIS form; what it cannot hold is invalid, at
  // columns in characters.
  const std::string utf8 = "ｱｲ\t①\r\n😀x\u00A5\n";
  r = InspectFile(dir.Write("utf8.txt", utf8));
  EXPECT_EQ(EncodingName(r.encoding), "utf-8");
  EXPECT_EQ(r.halfwidth_kana, 2);
  EXPECT_EQ(r.nec_special, 1);
  EXPECT_EQ(r.tabs, 1);
  EXPECT_EQ(r.line_ends.crlf, 1);
  EXPECT_EQ(r.line_ends.lf, 1);
  EXPECT_EQ(r.invalid, 2);
  ASSERT_EQ(r.invalid_at.size(), 2u);
  EXPECT_EQ(r.invalid_at[1].line, 2);
  EXPECT_EQ(r.invalid_at[1].column, 3);

  const std::string utf16 = "\xFF\xFE" + testing::Iconv("全角　スペース\r\n", "UTF-16LE");
  r = InspectFile(dir.Write("utf16.txt", utf16));
  EXPECT_EQ(EncodingName(r.encoding), "utf-16le");
  EXPECT_EQ(r.fullwidth_space, 1);
  EXPECT_EQ(r.line_ends.crlf, 1);
  EXPECT_EQ(r.invalid, 0);
}

TEST(Inspection, JsonEscapesTheFileName) {
  InspectionReport r;
  r.file =
      "a\"b\\c\n\x01\x7F"
      "日本\xFF\x82\xA0.txt";
  const std::string json = FormatInspectionJson(r);
  EXPECT_EQ(
      json.substr(0, json.find(",\"path_bytes\"")),
      "{\"file\":\"a\\\"b\\\\c\\u000A\\u0001\\u007F日本\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt\"");
  EXPECT_NE(json.find("\"ctrl_z\":null,"), std::string::npos);
  EXPECT_NE(json.find("\"invalid_at\":[],"), std::string::npos);
}

// Names that differ only in bytes that are not UTF-8 show the same U+FFFD in "file"; their
// bytes follow in "path_bytes". A UTF-8 name has no such key.
TEST(Inspection, JsonKeepsNamesApartThatDifferInInvalidBytes) {
  const struct {
    std::string file;
    std::string keys;  // from "file" to "encoding"
  } cases[] = {
      {"a\xFF.txt", "\"file\":\"a\xEF\xBF\xBD.txt\",\"path_bytes\":\"61ff2e747874\","},
      {"a\xFE.txt", "\"file\":\"a\xEF\xBF\xBD.txt\",\"path_bytes\":\"61fe2e747874\","},
      {"\xE6\x97", "\"file\":\"\xEF\xBF\xBD\xEF\xBF\xBD\",\"path_bytes\":\"e697\","},
      {"日本\n.txt", "\"file\":\"日本\\u000A.txt\","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    InspectionReport r;
    r.file = c.file;
    const std::string json = FormatInspectionJson(r);
    EXPECT_EQ(json.substr(1, json.find("\"encoding\"") - 1), c.keys);
  }
}

TEST(Inspection, PlainTextForTheTerminal) {
  InspectionReport r = Inspect("a\r\nb\nc\x1A\x82");
  r.file = "mixed.txt";
  EXPECT_EQ(FormatInspectionText(r),
            "mixed.txt:\n"
            "  encoding: shift-jis\n"
            "  line ends: 1 CR LF, 1 LF, 0 lone CR (mixed)\n"
            "  Ctrl-Z: at offset 6\n"
            "  NUL bytes: 0\n"
            "  invalid bytes: 1 (first at 3:3)\n"
            "  half-width katakana: 0\n"
            "  full-width letters and digits: 0\n"
            "  full-width spaces: 0\n"
            "  NEC special row: 0\n"
            "  NEC-selected IBM extensions: 0\n"
            "  IBM extensions: 0\n"
            "  user-defined area: 0\n"
            "  trail byte 0x5C: 0\n"
            "  lines longer than 318 bytes: 0\n"
            "  tabs: 0\n");
}

}  // namespace
}  // namespace kuvane::encoding
