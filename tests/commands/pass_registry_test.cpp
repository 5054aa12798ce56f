// The pass registry's factories: what the batch chain, and later its parallel workers, rely on.

#include "commands/pass_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/profile.h"
#include "temp_dir.h"
#include "transformed_source.h"
#include "workfiles/byte_stream.h"

namespace kuvane {
namespace {

using testing::TempDir;

std::optional<std::string> Bytes(std::string_view text) { return std::string(text); }

// One request of every pass, as its option spells it.
PassRequest Sample(const PassInfo& pass) {
  std::optional<std::string_view> value;
  if (pass.option == "--width") value = "alpha=full,katakana=half";
  if (pass.option == "--symbols") value = "1=half,4=full";
  if (pass.option == "--case") value = "upper";
  if (pass.option == "--kana") value = "katakana";
  if (pass.option == "--delete-prefix") value = "ab";
  if (pass.option == "--delete-list") value = "2";
  if (pass.value == OptionValue::Required && !value)
    ADD_FAILURE() << "no sample value for " << pass.option;
  return pass.parse(pass, value, Bytes);
}

// The file at `path` through the transform, as a chain reads it.
std::string Through(const PassTransform& transform, const std::string& path) {
  FileReader source(path, Mode::Text);
  std::unique_ptr<ByteSource> result;
  if (transform.line) {
    result = std::make_unique<testing::TransformedSource>(source, *transform.line);
  } else {
    result = std::make_unique<testing::BlockTransformedSource>(source, *transform.block);
  }
  std::string out;
  char buffer[7];  // small reads, so that each transform sees many calls
  while (const std::size_t n = result->Read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}

TEST(PassRegistry, EachCallMakesATransformOfItsOwn) {
  TempDir dir;
  dir.Write("KUVANE.INI", "[DEL_LIST2]\r\nCOUNT=1\r\nSTRING0=x\r\nDEL_NULL=1\r\n");
  const PrivateProfile profile(dir.path() / "KUVANE.INI");
  const std::string input = dir.Write(
      "in.txt", "ab\tc,\r\n\r\n  \r\nx line\r\nabc DEF \x83\x41\xb1\xde\r\nend\t,without newline");
  for (const PassInfo& pass : Passes()) {
    SCOPED_TRACE(pass.option);
    const PassRequest request = Sample(pass);
    EXPECT_EQ(request.pass, &pass);
    const PassTransform first = pass.make(request, profile);
    const PassTransform second = pass.make(request, profile);
    EXPECT_NE(first.line == nullptr, first.block == nullptr) << "exactly one kind of transform";
    EXPECT_EQ(first.line != nullptr, pass.variant == PassVariant::Line) << "the declared variant";
    EXPECT_NE(first.line != nullptr ? static_cast<void*>(first.line.get()) : first.block.get(),
              second.line != nullptr ? static_cast<void*>(second.line.get()) : second.block.get());
    // A transform that has run keeps nothing the next one sees.
    const std::string once = Through(first, input);
    EXPECT_EQ(Through(second, input), once);
    EXPECT_EQ(Through(pass.make(request, profile), input), once);
  }
}

}  // namespace
}  // namespace kuvane
