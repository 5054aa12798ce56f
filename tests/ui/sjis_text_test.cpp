// How a row's Shift-JIS bytes are shown: malformed bytes marked, control bytes as themselves.

#include <string>

#include "ui/sjis_text.h"
#include "ui_test_support.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

TEST(DecodeRow, MarksMalformedBytesAndKeepsTheRestOfTheRow) {
  struct Case {
    std::string bytes;
    std::u16string shown;
  };
  for (const Case& c : {
           Case{"abc", u"abc"},
           Case{"\x82\xA0\x83\x41", u"あア"},
           Case{"\xB1\xDE", u"ｱﾞ"},
           Case{"a\x80"
                "b",
                u"a\uFFFDb"},
           Case{"a\xFD"
                "bc",
                u"a\uFFFDbc"},
           Case{"a\x81\x20"
                "b",
                u"a\uFFFD b"},           // a lead byte whose trail byte is no trail byte
           Case{"ab\x83", u"ab\uFFFD"},  // a chunk that ends inside a character
           Case{"\\~", u"\\~"},
       })
    EXPECT_EQ(DecodeRow(c.bytes), QString::fromStdU16String(c.shown)) << c.bytes;
}

TEST(DecodeRow, ControlBytesStandForThemselves) {
  EnsureApplication();
  struct Case {
    std::string bytes;
    std::u16string shown;
  };
  for (const Case& c : {
           Case{"a\x7F"
                "b",
                u"a\u007Fb"},
           Case{"\x1C\x1A\x01", u"\u001C\u001A\u0001"},
           Case{"\x82\xA0\x7F", u"あ\u007F"},
           Case{"\x82\x7F", u"\uFFFD\u007F"},  // a lead byte before a control byte
           Case{"\x80\x83", u"\uFFFD\uFFFD"},
       })
    EXPECT_EQ(DecodeRow(c.bytes), QString::fromStdU16String(c.shown)) << c.bytes;
  EXPECT_EQ(QStringToSjis(QString::fromStdU16String(u"\u007F\u001C")), std::string("\x7F\x1C"));
}

}  // namespace
}  // namespace kuvane::testing
