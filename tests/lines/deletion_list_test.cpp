#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lines/deletion_list.h"

namespace kuvane {
namespace {

// The rules the list dialog and the batch program's prefix option share, at their edges.
TEST(CheckDeletionEntry, RefusesByTheFirstByteAndTheLengthInThatOrder) {
  using R = EntryRefusal;
  // 0x1F is refused as a control byte, 0x20 as a space, and 0x21 is accepted. A space plus 80 "x"
  // is 81 bytes long, yet reports the leading space because the first byte is judged before the
  // length. The NUL case needs the count constructor, since a plain literal would end at the NUL
  // and be empty.
  const struct {
    std::string entry;
    std::optional<R> refusal;
  } cases[] = {
      {"", R::Empty},
      {std::string(1, '\0'), R::LeadingControl},
      {"\x1F", R::LeadingControl},
      {" ", R::LeadingSpace},
      {"!", std::nullopt},
      {"\x7F", std::nullopt},
      {"\x81\x40", std::nullopt},  // a full-width space is no leading space
      {"a " + std::string(78, 'x'), std::nullopt},
      {std::string(40, '\x82'), std::nullopt},
      {std::string(81, 'x'), R::TooLong},
      {" " + std::string(80, 'x'), R::LeadingSpace},
      {"\t" + std::string(80, 'x'), R::LeadingControl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.entry));
    EXPECT_EQ(CheckDeletionEntry(c.entry), c.refusal);
  }
}

}  // namespace
}  // namespace kuvane
