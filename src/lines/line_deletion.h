#pragma once

// The line-deleting passes. Every decision is taken on the whole line, and the chunks of a long
// line are kept or deleted together. A line is held back only while its test cannot decide yet,
// and then in little memory however long it is (see HeldChunks), so a pass never holds a line.
// NUL bytes are ordinary bytes: they are written, are not blank, and never end a line.
//
// Each pass may take the text of a CR LF file as it stands (RawText::Lines). A text-mode chunk
// "\r\n" is a line holding a CR, the same bytes as a whole line are an empty line: so a pass
// takes its caller's asking raw_text() as its word that from then on each line of at most
// kChunkLimit text-mode bytes comes whole, a CR before its newline being part of the line end.
// A longer line's chunks come in text mode all the same, where that CR is the line's own.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lines/held_chunks.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

// The shared whole-line mechanism; a subclass supplies only the test.
class WholeLineDeletion : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) final;
  void Finish(PassOutput& out) final;
  RawText raw_text() const final {
    raw_lines_.store(true, std::memory_order_relaxed);
    return RawText::Lines;
  }

 protected:
  enum class Verdict { Keep, Delete, Undecided };
  // Judges the line by its next chunk (its first when `line_start`): `text`, the chunk's bytes
  // before its newline, which follows when `ends_line` (then the verdict is Keep or Delete).
  // Called only while the line is undecided, so a test keeps what it needs of the chunks before.
  virtual Verdict Judge(bool line_start, std::string_view text, bool ends_line) = 0;
  // The line has ended, at the end of input without a newline, while still undecided.
  virtual Verdict JudgeEnded() = 0;

 private:
  enum class State { LineStart, Holding, Keeping, Deleting };

  State state_ = State::LineStart;
  HeldChunks held_;
  // Whether a line's first chunk that ends with CR LF is the whole line as the file holds it.
  mutable std::atomic<bool> raw_lines_ = false;
};

// Deletes every line that is its newline alone.
class EmptyLineDeletion final : public WholeLineDeletion {
 protected:
  Verdict Judge(bool line_start, std::string_view text, bool ends_line) override;
  Verdict JudgeEnded() override;
};

// Deletes every line whose characters before the newline are all blank: space, tab, backspace
// and the full-width space 0x81 0x40. An empty line is blank too.
class BlankLineDeletion final : public WholeLineDeletion {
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
