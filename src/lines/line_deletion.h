#pragma once

// The line-deleting passes. Every decision is taken on the whole line, and the chunks of a long
// line are kept or deleted together. A line is held back only while its test cannot decide yet,
// and then in little memory however long it is (see HeldChunks), so a pass never holds a line.
// NUL bytes are ordinary bytes: they are written, are not blank, and never end a line.
//
// Each pass may take the lines of a CR LF file as it stands (RawText::Lines): a text-mode chunk
// "\r\n" is a line holding a CR, the same bytes given to RawLine an empty line.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lines/held_chunks.h"
#include "pass/transform.h"
#include "simd/line_scan.h"

namespace kuvane {

// The shared whole-line mechanism; a subclass supplies only the test.
class WholeLineDeletion : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) final;
  void Finish(PassOutput& out) final;
  void RawLine(std::string_view line, PassOutput& out) final;
  // Many lines at once, the kept ones written in runs.
  std::size_t RawLines(std::string_view lines, PassOutput& out) final;
  RawText raw_text() const final { return RawText::Lines; }

  // Bytes without which a test keeps a line: RawLines then looks for the lines made of them 64
  // bytes at a time, and judges those alone.
  enum class ByteTest {
    None,   // any line may go
    Empty,  // CR and LF
    Blank,  // those, space, tab, backspace and the full-width space
  };
  ByteTest byte_test() const { return byte_test_; }

 protected:
  enum class Verdict { Keep, Delete, Undecided };

  // The byte test scans with `kernel`.
  explicit WholeLineDeletion(ByteTest byte_test = ByteTest::None,
                             const LineScanKernel& kernel = ChosenLineScanKernel())
      : byte_test_(byte_test), kernel_(kernel) {}

  // Judges the line by its next chunk (its first when `line_start`): `text`, the chunk's bytes
  // before its newline, which follows when `ends_line` (then the verdict is Keep or Delete).
  // Called only while the line is undecided, so a test keeps what it needs of the chunks before.
  virtual Verdict Judge(bool line_start, std::string_view text, bool ends_line) = 0;
  // The line has ended, at the end of input without a newline, while still undecided.
  virtual Verdict JudgeEnded() = 0;

 private:
  enum class State { LineStart, Holding, Keeping, Deleting };

  // A chunk, or with `raw` a whole line whose CR LF is its line end.
  void Take(std::string_view chunk, bool raw, PassOutput& out);
  // The verdict on the line data[start..newline], its newline at data[newline].
  Verdict JudgeLine(const char* data, std::size_t start, std::size_t newline);
  // RawLines for every line, and for the lines the byte test lets through: each fills `kept_`,
  // and returns the chunks kept and where the lines judged end.
  std::pair<std::int64_t, std::size_t> JudgeLines(std::string_view lines);
  std::pair<std::int64_t, std::size_t> TestLineBytes(std::string_view lines);

  const ByteTest byte_test_;
  const LineScanKernel& kernel_;
  State state_ = State::LineStart;
  HeldChunks held_;
  // RawLines: the runs of kept lines, [first, second) of the lines given.
  std::vector<std::pair<std::size_t, std::size_t>> kept_;
};

// Deletes every line that is its newline alone.
class EmptyLineDeletion final : public WholeLineDeletion {
 public:
  explicit EmptyLineDeletion(const LineScanKernel& kernel = ChosenLineScanKernel())
      : WholeLineDeletion(ByteTest::Empty, kernel) {}

 protected:
  Verdict Judge(bool line_start, std::string_view text, bool ends_line) override;
  Verdict JudgeEnded() override;
};

// Deletes every line whose characters before the newline are all blank: space, tab, backspace
// and the full-width space 0x81 0x40. An empty line is blank too.
class BlankLineDeletion final : public WholeLineDeletion {
 public:
  explicit BlankLineDeletion(const LineScanKernel& kernel = ChosenLineScanKernel())
      : WholeLineDeletion(ByteTest::Blank, kernel) {}
  // Whether a line whose text is `text` is blank.
  static bool IsBlank(std::string_view text);

 protected:
  Verdict Judge(bool line_start, std::string_view text, bool ends_line) override;
  Verdict JudgeEnded() override;

 private:
  bool pending_lead_ = false;  // the line so far ends with a 0x81 whose next byte is not seen yet
};

// Deletes every line that begins with one of the entries (Shift-JIS), compared byte for byte,
// which for Shift-JIS text is character by character. A first "~" stands for a space. With
// `delete_empty`, lines that are their newline alone go too.
class ListLineDeletion final : public WholeLineDeletion {
 public:
  // Empty entries are skipped: an empty entry would begin every line and delete the whole file.
  ListLineDeletion(const std::vector<std::string>& entries, bool delete_empty);

 protected:
  Verdict Judge(bool line_start, std::string_view text, bool ends_line) override;
  Verdict JudgeEnded() override;

 private:
  // The line's next byte: Delete when an entry ends with it, Keep when no entry begins so.
  Verdict Step(unsigned char byte);

  bool delete_empty_;
  // The entries in byte order, so that those beginning with any given bytes stand together.
  std::vector<std::string> entries_;
  // Where the entries of each first byte begin: those of byte b are [first_[b], first_[b + 1]).
  std::uint32_t first_[257] = {};
  // The line so far: its first `seen_` bytes are the first bytes of the entries [lo_, hi_),
  // each longer than that; no shorter entry begins the line.
  std::size_t seen_ = 0;
  std::uint32_t lo_ = 0;
  std::uint32_t hi_ = 0;
};

}  // namespace kuvane
