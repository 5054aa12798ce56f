#pragma once

// The line-deleting passes. Every decision is taken on the whole line, and the chunks of a long
// line are kept or deleted together. A line is held back only while its test cannot decide yet,
// so a long line streams through in constant memory unless the decision needs the whole of it.
// NUL bytes are ordinary bytes: they are written, are not blank, and never end a line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workfiles/conversion_pass.h"

namespace kuvane {

// The shared whole-line mechanism; a subclass supplies only the test.
class WholeLineDeletion : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) final;
  void Finish(PassOutput& out) final;

 protected:
  enum class Verdict { Keep, Delete, Undecided };
  // Judges the line from `seen` (its chunks held back so far, empty for its first chunk) and
  // `chunk`, its next chunk; called only while the line is undecided.
  virtual Verdict Judge(std::string_view seen, std::string_view chunk) = 0;
  // The line has ended, at the end of input, while still undecided.
  virtual Verdict JudgeEnded() = 0;

 private:
  enum class State { LineStart, Holding, Keeping, Deleting };
  void Decide(Verdict verdict, std::string_view chunk, bool ends_line, PassOutput& out);
  void Release(PassOutput& out);

  State state_ = State::LineStart;
  std::string held_;                      // the held-back chunks' bytes
  std::vector<std::size_t> held_chunks_;  // their sizes, so each is written and counted as read
};

// Deletes every line that is its newline alone.
class EmptyLineDeletion final : public WholeLineDeletion {
 protected:
  Verdict Judge(std::string_view seen, std::string_view chunk) override;
  Verdict JudgeEnded() override;
};

// Deletes every line whose characters before the newline are all blank: space, tab, backspace
// and the full-width space 0x81 0x40. An empty line is blank too.
class BlankLineDeletion final : public WholeLineDeletion {
 protected:
  Verdict Judge(std::string_view seen, std::string_view chunk) override;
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
  Verdict Judge(std::string_view seen, std::string_view chunk) override;
  Verdict JudgeEnded() override;

 private:
  bool delete_empty_;
  std::vector<std::string> entries_;
  // The entries by first byte: a line is compared only with those that can begin it.
  std::vector<std::uint32_t> by_first_[256];
};

}  // namespace kuvane
