#include "encoding/inspection.h"

#include <fcntl.h>

#include <bitset>
#include <cstdio>

#include "encoding/detect_encoding.h"
#include "encoding/repertoire.h"
#include "encoding/transcoder.h"
#include "platform/file_io.h"
#include "platform/shift_jis.h"

namespace kuvane::encoding {

namespace {

// Reads go through one buffer of this size; it holds the recognition's prefix too.
constexpr std::size_t kInspectBuffer = 128 * 1024;
// The first reads of InspectFile put up to kDetectPrefix bytes into this buffer.
static_assert(kInspectBuffer >= kDetectPrefix);

bool Within(unsigned code, unsigned first, unsigned last) { return code >= first && code <= last; }

}  // namespace

// The running state of one inspection. Lines and columns count from 1 and offset from 0, all in
// bytes of the Shift-JIS text that is fed, so for a converted file they do not refer to the file's
// own bytes.
struct Inspector::Impl {
  const std::bitset<65536>& codes = Cp932Codes();
  InspectionReport report;
  LineEndCounter line_ends{false};
  std::int64_t offset = 0;
  std::int64_t line = 1;
  std::int64_t column = 1;
  std::int64_t line_length = 0;  // bytes of the current line so far
  unsigned char previous = 0;
  int lead = -1;  // a lead byte waiting for its trail byte
  TextPlace lead_at;

  void Invalid(TextPlace at) {
    // The total goes on counting after the list of places is full.
    ++report.invalid;
    if (report.invalid_at.size() < kListedInvalid) report.invalid_at.push_back(at);
  }

  void Pair(unsigned code) {
    // An undefined pair is reported at its lead byte and enters none of the counts below.
    if (!codes.test(code)) {
      Invalid(lead_at);
      return;
    }
    if (Within(code, 0x824F, 0x8258) || Within(code, 0x8260, 0x8279) ||
        Within(code, 0x8281, 0x829A))
      ++report.fullwidth_alnum;
    else if (code == 0x8140)
      ++report.fullwidth_space;
    else if (Within(code, 0x8740, 0x879C))
      ++report.nec_special;
    else if (Within(code, 0xED40, 0xEEFC))
      ++report.nec_selected_ibm;
    else if (Within(code, 0xFA40, 0xFC4B))
      ++report.ibm_extension;
    else if (Within(code, 0xF040, 0xF9FC))
      ++report.user_defined;
    // Stands outside the chain because it overlaps the classes above: 0x875C counts both here and
    // in the NEC special row.
    if ((code & 0xFF) == 0x5C) ++report.trail_5c;
  }

  void Single(unsigned char b) {
    switch (b) {
      case 0x00:
        ++report.nul;
        break;
      case '\t':
        ++report.tabs;
        break;
      case 0x1A:
        // Keeps only the first one. Advance has not yet run for this byte, so offset is still its
        // own position.
        if (!report.ctrl_z) report.ctrl_z = offset;
        break;
      default:
        if (b >= 0xA1 && b <= 0xDF)
          ++report.halfwidth_kana;
        else if (!codes.test(b))
          Invalid({line, column});
    }
  }

  // For "abc" CR LF, line_length is 4 with the CR, and 4 - 1 + 1 gives 4; for "abc" LF it is 3 +
  // 1, the same. A last line without a line feed counts its bytes alone.
  void EndLine(bool with_line_feed) {
    // In text mode a line end, CR LF or LF, is one byte.
    const std::int64_t length =
        with_line_feed ? line_length - (previous == '\r' ? 1 : 0) + 1 : line_length;
    if (length > kLongLine) ++report.long_lines;
  }

  void Feed(std::string_view bytes) {
    line_ends.Feed(bytes);
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      // The lead byte may have come from an earlier Feed call.
      if (lead >= 0) {
        if (IsTrailByte(b)) {
          Pair(static_cast<unsigned>(lead) * 256 + b);
          lead = -1;
          Advance(b);
          continue;
        }
        // Control falls through, so that in 83 0A the 83 is invalid while the 0A still ends the
        // line.
        Invalid(lead_at);  // a lead byte without its trail byte; this byte stands alone
        lead = -1;
      }
      if (IsLeadByte(b)) {
        lead = b;
        // The place is saved now because Advance moves on before the pair can be judged.
        lead_at = {line, column};
      } else {
        Single(b);
      }
      Advance(b);
    }
  }

  void Advance(unsigned char b) {
    ++offset;
    if (b == '\n') {
      // EndLine reads previous and line_length, so it has to run before either is changed.
      EndLine(true);
      ++line;
      column = 1;
      line_length = 0;
    } else {
      ++column;
      ++line_length;
    }
    previous = b;
  }

  InspectionReport Finish() {
    // A lead byte at the very end has no trail byte to come.
    if (lead >= 0) Invalid(lead_at);
    lead = -1;
    // After a final line feed line_length is 0, and no extra empty line is examined.
    if (line_length != 0) EndLine(false);
    report.line_ends = line_ends.counts();
    return report;
  }
};

Inspector::Inspector() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as deleting it through a std::unique_ptr requires.
Inspector::~Inspector() = default;
void Inspector::Feed(std::string_view bytes) { impl_->Feed(bytes); }
InspectionReport Inspector::Finish() { return impl_->Finish(); }

InspectionReport InspectFile(const std::string& path) {
  const FileDescriptor file = OpenFile(path, O_RDONLY, "open");
  return InspectFile(file, path);
}

InspectionReport InspectFile(const FileDescriptor& file, const std::string& path) {
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::string buffer(kInspectBuffer, '\0');
  // The recognition looks at the first bytes; they are then inspected like the rest.
  std::size_t have = 0;
  while (have < kDetectPrefix) {
    const std::size_t n = ReadSome(file.get(), buffer.data() + have, kDetectPrefix - have, path);
    if (n == 0) break;
    have += n;
  }
  const TextEncoding encoding = DetectEncoding(std::string_view(buffer.data(), have));

  Inspector inspector;
  std::optional<Transcoder> transcoder;
  if (encoding.encoding != Encoding::ShiftJis)
    transcoder.emplace(encoding, kShiftJis, TranscodeOptions{Unmappable::Geta, {}});
  std::string converted;
  const auto inspect = [&](std::string_view piece) {
    if (!transcoder) return inspector.Feed(piece);
    converted.clear();
    transcoder->Feed(piece, converted);
    inspector.Feed(converted);
  };
  inspect(std::string_view(buffer.data(), have));
  for (;;) {
    const std::size_t n = ReadSome(file.get(), buffer.data(), buffer.size(), path);
    if (n == 0) break;
    inspect(std::string_view(buffer.data(), n));
  }
  if (transcoder) {
    converted.clear();
    transcoder->Finish(converted);
    inspector.Feed(converted);
  }

  InspectionReport report = inspector.Finish();
  report.file = path;
  report.encoding = encoding;
  if (transcoder) {
    const TranscodeReport& problems = transcoder->report();
    report.invalid = problems.problem_count;
    report.invalid_at.clear();
    for (const TranscodeProblem& p : problems.problems) {
      if (report.invalid_at.size() == kListedInvalid) break;
      report.invalid_at.push_back({p.line, p.column});
    }
  }
  return report;
}

namespace {

// Appends `text` as a JSON string; bytes that are not UTF-8 become U+FFFD. Returns whether
// every byte was UTF-8.
bool AppendJsonString(std::string& out, std::string_view text) {
  bool all_valid = true;
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b == '"' || b == '\\') {
        out += '\\';
        out += static_cast<char>(b);
      } else if (b < 0x20 || b == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", b);
        out += escape;
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 0;
    bool ok = length != 0 && i + length <= text.size();
    char32_t c = 0;
    if (ok) {
      c = b & (0x7F >> length);
      for (std::size_t k = 1; k < length && ok; ++k) {
        const auto t = static_cast<unsigned char>(text[i + k]);
        ok = (t & 0xC0) == 0x80;
        c = (c << 6) | (t & 0x3F);
      }
      ok = ok && !(length == 3 && c < 0x800) && !(length == 4 && c < 0x10000) &&
           !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
    }
    if (ok) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      all_valid = false;
      ++i;
    }
  }
  out += '"';
  return all_valid;
}

std::string PlaceText(TextPlace place) {
  return std::to_string(place.line) + ":" + std::to_string(place.column);
}

}  // namespace

std::string FormatInspectionJson(const InspectionReport& r) {
  std::string out = "{\"file\":";
  // Names that differ in bytes that are not UTF-8 show the same as text: their bytes tell them
  // apart.
  if (!AppendJsonString(out, r.file)) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += ",\"path_bytes\":\"";
    for (const char c : r.file) {
      const auto b = static_cast<unsigned char>(c);
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
    out += '"';
  }
  out += ",\"encoding\":";
  AppendJsonString(out, EncodingName(r.encoding));
  const auto number = [&](const char* key, std::int64_t value) {
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(value);
  };
  number("crlf", r.line_ends.crlf);
  number("lf", r.line_ends.lf);
  number("cr", r.line_ends.cr);
  out += ",\"ctrl_z\":";
  out += r.ctrl_z ? std::to_string(*r.ctrl_z) : "null";
  number("nul", r.nul);
  number("invalid", r.invalid);
  out += ",\"invalid_at\":[";
  for (std::size_t i = 0; i < r.invalid_at.size(); ++i) {
    if (i != 0) out += ',';
    AppendJsonString(out, PlaceText(r.invalid_at[i]));
  }
  out += ']';
  number("halfwidth_kana", r.halfwidth_kana);
  number("fullwidth_alnum", r.fullwidth_alnum);
  number("fullwidth_space", r.fullwidth_space);
  number("nec_special", r.nec_special);
  number("nec_selected_ibm", r.nec_selected_ibm);
  number("ibm_extension", r.ibm_extension);
  number("user_defined", r.user_defined);
  number("trail_5c", r.trail_5c);
  number("long_lines", r.long_lines);
  number("tabs", r.tabs);
  out += '}';
  return out;
}

std::string FormatInspectionText(const InspectionReport& r) {
  std::string out = r.file + ":\n";
  const auto item = [&](const char* label, const std::string& value) {
    out += "  ";
    out += label;
    out += ": ";
    out += value;
    out += '\n';
  };
  const auto count = [&](const char* label, std::int64_t value) {
    item(label, std::to_string(value));
  };
  item("encoding", std::string(EncodingName(r.encoding)));
  std::string ends = std::to_string(r.line_ends.crlf) + " CR LF, " +
                     std::to_string(r.line_ends.lf) + " LF, " + std::to_string(r.line_ends.cr) +
                     " lone CR";
  if (r.line_ends.mixed()) ends += " (mixed)";
  item("line ends", ends);
  item("Ctrl-Z", r.ctrl_z ? "at offset " + std::to_string(*r.ctrl_z) : "none");
  count("NUL bytes", r.nul);
  std::string invalid = std::to_string(r.invalid);
  // Two invalid places read as "2 (first at 1:5, 3:2)"; the number is the full total, even when
  // fewer places are listed.
  if (!r.invalid_at.empty()) {
    invalid += " (first at";
    for (std::size_t i = 0; i < r.invalid_at.size(); ++i)
      invalid += (i == 0 ? " " : ", ") + PlaceText(r.invalid_at[i]);
    invalid += ')';
  }
  item("invalid bytes", invalid);
  count("half-width katakana", r.halfwidth_kana);
  count("full-width letters and digits", r.fullwidth_alnum);
  count("full-width spaces", r.fullwidth_space);
  count("NEC special row", r.nec_special);
  count("NEC-selected IBM extensions", r.nec_selected_ibm);
  count("IBM extensions", r.ibm_extension);
  count("user-defined area", r.user_defined);
  count("trail byte 0x5C", r.trail_5c);
  // The limit is written out in this label, while EndLine compares with kLongLine; the two have to
  // change together.
  count("lines longer than 318 bytes", r.long_lines);
  count("tabs", r.tabs);
  return out;
}

}  // namespace kuvane::encoding
