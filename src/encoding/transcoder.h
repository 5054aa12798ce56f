#pragma once

// Conversion of text between the encodings of text_encoding.h, chunk by chunk: the bytes of a
// character cut at the end of one chunk wait for the next, so a file of any length converts in
// the memory of one chunk. Nothing is lost in silence: a character the target cannot hold, or
// bytes that are no character of the source, are problems, listed with their place.
//
// A place is a line and a column, both from 1: lines end at each line feed (a carriage return
// is an ordinary character), and columns count characters of the text, not bytes, a
// double-byte Shift-JIS character or a UTF-16 surrogate pair being one. A byte-order mark is no
// character and is not counted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/text_encoding.h"

namespace kuvane::encoding {

// What happens to a character that the target cannot hold.
enum class Unmappable {
  Error,  // the conversion fails; its output is not to be used
  Geta,   // each is replaced by the geta mark 〓 and counted
};

// Which form the seven two-way characters (repertoire.h) take when written in Unicode. Either
// form is always accepted on the way in.
enum class UnicodeForms {
  Cp932,  // the form that programs on Japanese Windows read
  Jis,    // the form of the JIS standard
};

struct TranscodeOptions {
  Unmappable unmappable = Unmappable::Error;
  UnicodeForms forms = UnicodeForms::Cp932;
  // The two-way characters (a bit each, by their place in kTwoWayPairs) written in Unicode in
  // the JIS form, or in code page 932's, whatever `forms` says: those a Unicode source held in
  // that form alone (KeepSourceForms).
  std::uint8_t keep_jis = 0;
  std::uint8_t keep_cp932 = 0;
};

struct TranscodeProblem {
  enum class Kind {
    Unmappable,  // `character` has no form in the target encoding
    Invalid,     // `bytes` are no character of the source encoding
  };
  Kind kind = Kind::Unmappable;
  std::int64_t line = 1;
  std::int64_t column = 1;
  char32_t character = 0;
  std::string bytes;
};

// The window lists this many problems; the rest are counted.
inline constexpr std::size_t kListedProblems = 20;

struct TranscodeReport {
  std::vector<TranscodeProblem> problems;  // the first kListedProblems, in text order
  std::int64_t problem_count = 0;          // all of them
  std::int64_t replaced = 0;               // how many became 〓 (Unmappable::Geta)
  // Read from a Unicode source: the two-way characters met in each form, a bit each by their
  // place in kTwoWayPairs.
  std::uint8_t jis_forms_read = 0;
  std::uint8_t cp932_forms_read = 0;
};

// `options` for writing Unicode again what came from a Unicode source with `read`: each two-way
// character the source held in one form alone is written back in that form.
TranscodeOptions KeepSourceForms(const TranscodeReport& read, TranscodeOptions options);
// The two-way characters the source held in both forms (a bit each, by their place in
// kTwoWayPairs): written back in one, as `forms` says.
std::uint8_t MixedForms(const TranscodeReport& read);

class Transcoder {
 public:
  // Reads `from` (skipping its byte-order mark when `from.bom`) and writes `to` (starting with
  // its mark when `to.bom`). Throws std::runtime_error when the C library lacks a conversion.
  Transcoder(TextEncoding from, TextEncoding to, TranscodeOptions options = {});
  ~Transcoder();
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  // Converts the next piece of input, appending the result to `out`.
  void Feed(std::string_view input, std::string& out);
  // Ends the input: bytes left of an incomplete character are a problem; a stateful target
  // (ISO-2022-JP) returns to its initial state.
  void Finish(std::string& out);

  const TranscodeReport& report() const;
  // True while no problem made the output unusable: none met, or each replaced.
  bool ok() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Converts a whole text at once (for short texts and tests); the report receives the problems.
std::string Transcode(std::string_view input, TextEncoding from, TextEncoding to,
                      TranscodeOptions options, TranscodeReport& report);

}  // namespace kuvane::encoding
