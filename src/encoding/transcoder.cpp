#include "encoding/transcoder.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <stdexcept>

#include "encoding/iconv_codec.h"
#include "encoding/repertoire.h"
#include "platform/shift_jis.h"

namespace kuvane::encoding {

namespace {

constexpr char32_t kGeta = U'\u3013';

// How many bytes at `p` (of `left`) one problem covers when the decoder refuses them: the
// unit the source encoding's own structure suggests, so that a bad pair is one problem, never a
// line end.
std::size_t InvalidLength(Encoding from, const char* p, std::size_t left) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  std::size_t length = 1;
  switch (from) {
    case Encoding::ShiftJis:
      if (left >= 2 && IsLeadByte(byte(0)) && IsTrailByte(byte(1))) length = 2;
      break;
    case Encoding::Utf8:
      // A lead byte and the continuation bytes after it, at most as many as it leads: a
      // continuation byte beyond them is a problem of its own however the input is cut.
      if (byte(0) >= 0xC2 && byte(0) <= 0xF4) {
        const std::size_t most = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : 2;
        while (length < most && length < left && (byte(length) & 0xC0) == 0x80) ++length;
      }
      break;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      length = 2;
      break;
    case Encoding::EucJp: {
      // A lead byte and the bytes of its range after it: a byte outside it (an ASCII one) is
      // never taken along.
      const std::size_t most = byte(0) == 0x8F                                           ? 3
                               : byte(0) == 0x8E || (byte(0) >= 0xA1 && byte(0) <= 0xFE) ? 2
                                                                                         : 1;
      while (length < most && length < left && byte(length) >= 0xA1 && byte(length) <= 0xFE)
        ++length;
      break;
    }
    case Encoding::Iso2022Jp:
      break;
  }
  return std::min(length, left);
}

}  // namespace

struct Transcoder::Impl {
  Impl(TextEncoding from_encoding, TextEncoding to_encoding, TranscodeOptions opts)
      : from(from_encoding),
        to(to_encoding),
        options(opts),
        decoder(DecodedName(from.encoding), DecoderName(from.encoding)),
        encoder(EncoderName(to.encoding), NativeWide()),
        mark(ByteOrderMark(from)),
        held(IsUnicode(to.encoding) ? nullptr : &HeldBy(to.encoding)),
        roman(from.encoding == Encoding::Iso2022Jp && to.encoding == Encoding::ShiftJis),
        note_forms(IsUnicode(from.encoding)) {
    if (note_forms && held != nullptr) {
      // The two-way characters leave the fast path, where their form is noted.
      plain_held = *held;
      for (const TwoWayPair& pair : kTwoWayPairs) {
        plain_held.reset(pair.cp932);
        plain_held.reset(pair.jis);
      }
      fast_held = &plain_held;
    }
  }

  // Decoding goes into the C library's wide characters, one step of iconv (into UTF-32 for
  // ISO-2022-JP, whose decoder keeps a state). They let through what UTF-32 refuses, which only
  // UTF-8 can give: from the batch with the first code point beyond Unicode on, a decoder into
  // UTF-32 takes over and refuses its bytes.
  static const char* DecodedName(Encoding encoding) {
    return encoding == Encoding::Iso2022Jp ? NativeUtf32() : NativeWide();
  }
  static bool BeyondUnicode(const char32_t* chars, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      if (chars[i] > 0x10FFFF || (chars[i] >= 0xD800 && chars[i] <= 0xDFFF)) return true;
    return false;
  }

  TextEncoding from;
  TextEncoding to;
  TranscodeOptions options;
  IconvCodec decoder;
  std::optional<IconvCodec> strict;  // into UTF-32, once the decoder let through too much
  IconvCodec encoder;
  std::string_view mark;         // the source's byte-order mark, still to be matched
  std::size_t mark_matched = 0;  // how many of its bytes came so far
  bool mark_done = false;
  bool started = false;            // the target's mark is written
  const std::bitset<65536>* held;  // null: the target holds everything
  // ISO-2022-JP's JIS X 0201 Roman (ESC ( J) is the set of Shift-JIS's single bytes: its yen
  // sign and overline are the bytes 0x5C and 0x7E there, not characters it lacks.
  bool roman;
  bool note_forms;  // which form of the two-way characters a Unicode source uses
  // What the fast path takes as held: `held`, or without the two-way characters when their
  // forms are noted.
  const std::bitset<65536>* fast_held = held;
  std::bitset<65536> plain_held;
  std::string carry;  // the start of a character cut at the end of a piece
  std::int64_t line = 1;
  std::int64_t column = 1;
  TranscodeReport report;
  std::array<char32_t, 4096> decoded{};
  std::array<char32_t, 4096> checked{};

  void Note(TranscodeProblem problem) {
    ++report.problem_count;
    if (options.unmappable == Unmappable::Geta) ++report.replaced;
    if (report.problems.size() < kListedProblems) report.problems.push_back(std::move(problem));
  }

  // Encodes `count` code points of `checked`, each of which the target holds.
  void Encode(std::size_t count, std::string& out) {
    const char* in = reinterpret_cast<const char*>(checked.data());
    std::size_t in_left = count * sizeof(char32_t);
    while (in_left != 0) {
      const std::size_t old_size = out.size();
      // Eight bytes hold any character with an ISO-2022-JP escape before it.
      const std::size_t room = in_left / sizeof(char32_t) * 8 + 16;
      out.resize(old_size + room);
      char* out_ptr = out.data() + old_size;
      std::size_t out_left = room;
      const IconvCodec::Stop stop = encoder.Convert(in, in_left, out_ptr, out_left);
      out.resize(old_size + room - out_left);
      if (stop == IconvCodec::Stop::Invalid || stop == IconvCodec::Stop::Incomplete)
        throw std::logic_error("the target refused a character it holds");
    }
  }

  // Checks decoded characters against the target, tracks the place, and encodes them.
  void Deliver(const char32_t* chars, std::size_t count, std::string& out) {
    std::size_t n = 0;
    const bool unicode = held == nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      char32_t c = chars[i];
      if (unicode) {
        const char32_t partner = TwoWayPartner(c);
        if (partner != 0) {
          if (note_forms) NoteForm(c);
          if (IsJisForm(c) != WantsJisForm(c)) c = partner;
        }
      } else if (c >= 0x10000 || !fast_held->test(c)) {
        const char32_t partner = TwoWayPartner(c);
        if (partner != 0 && note_forms) NoteForm(c);
        if (partner != 0 && held->test(c)) {
          // held in the form it came in
        } else if (partner != 0 && held->test(partner)) {
          c = partner;
        } else if (roman && (c == U'\u00A5' || c == U'\u203E')) {
          c = c == U'\u00A5' ? U'\\' : U'~';
        } else {
          Note({TranscodeProblem::Kind::Unmappable, line, column, c, {}});
          if (options.unmappable == Unmappable::Error) {
            ++column;
            continue;
          }
          c = kGeta;
        }
      }
      checked[n++] = c;
      if (c == U'\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    Encode(n, out);
  }

  void NoteForm(char32_t c) {
    (IsJisForm(c) ? report.jis_forms_read : report.cp932_forms_read) |=
        static_cast<std::uint8_t>(1u << TwoWayIndex(c));
  }

  bool WantsJisForm(char32_t c) const {
    const unsigned bit = 1u << TwoWayIndex(c);
    if ((options.keep_jis & bit) != 0) return true;
    if ((options.keep_cp932 & bit) != 0) return false;
    return options.forms == UnicodeForms::Jis;
  }

  static bool IsJisForm(char32_t c) {
    for (const TwoWayPair& pair : kTwoWayPairs)
      if (pair.jis == c) return true;
    return false;
  }

  void Invalid(const char* bytes, std::size_t size, std::string& out) {
    Note({TranscodeProblem::Kind::Invalid, line, column, 0, std::string(bytes, size)});
    if (options.unmappable == Unmappable::Geta) {
      Deliver(&kGeta, 1, out);
    } else {
      ++column;
    }
  }

  // Decodes what it can of `data`; returns how many bytes it used. The rest, if any, is the
  // start of a character that the next piece completes.
  std::size_t Decode(const char* data, std::size_t size, std::string& out) {
    const char* in = data;
    std::size_t left = size;
    while (left != 0) {
      char* out_ptr = reinterpret_cast<char*>(decoded.data());
      std::size_t out_left = sizeof decoded;
      const char* const batch = in;
      const std::size_t batch_left = left;
      const IconvCodec::Stop stop =
          (strict ? *strict : decoder).Convert(in, left, out_ptr, out_left);
      const std::size_t count = (sizeof decoded - out_left) / sizeof(char32_t);
      if (!strict && BeyondUnicode(decoded.data(), count)) {
        strict.emplace(NativeUtf32(), DecoderName(from.encoding));
        in = batch;
        left = batch_left;
        continue;
      }
      Deliver(decoded.data(), count, out);
      if (stop == IconvCodec::Stop::Incomplete) break;
      if (stop == IconvCodec::Stop::Invalid) {
        const std::size_t skip = InvalidLength(from.encoding, in, left);
        Invalid(in, skip, out);
        in += skip;
        left -= skip;
      }
    }
    return size - left;
  }

  void Start(std::string& out) {
    if (started) return;
    started = true;
    out.append(ByteOrderMark(to));
  }

  void Feed(std::string_view input, std::string& out) {
    Start(out);
    // The source's mark may arrive a byte at a time; bytes that turn out not to be it are text.
    while (!mark_done && !input.empty()) {
      if (mark_matched < mark.size() && input.front() == mark[mark_matched]) {
        ++mark_matched;
        input.remove_prefix(1);
      }
      if (mark_matched == mark.size() || (!input.empty() && input.front() != mark[mark_matched])) {
        if (mark_matched != mark.size()) carry.assign(mark.substr(0, mark_matched));
        mark_done = true;
      }
    }
    // A character cut at the end of the last piece: complete it a byte at a time.
    while (!carry.empty() && !input.empty()) {
      carry.push_back(input.front());
      input.remove_prefix(1);
      carry.erase(0, Decode(carry.data(), carry.size(), out));
    }
    const std::size_t used = Decode(input.data(), input.size(), out);
    carry.append(input.substr(used));
  }

  void Finish(std::string& out) {
    Start(out);
    if (!mark_done) {
      carry.assign(mark.substr(0, mark_matched));
      mark_done = true;
      carry.erase(0, Decode(carry.data(), carry.size(), out));
    }
    if (!carry.empty()) {
      Invalid(carry.data(), carry.size(), out);
      carry.clear();
    }
    const std::size_t old_size = out.size();
    out.resize(old_size + 16);
    char* out_ptr = out.data() + old_size;
    std::size_t out_left = 16;
    encoder.Finish(out_ptr, out_left);
    out.resize(old_size + 16 - out_left);
  }
};

Transcoder::Transcoder(TextEncoding from, TextEncoding to, TranscodeOptions options)
    : impl_(std::make_unique<Impl>(from, to, options)) {}
Transcoder::~Transcoder() = default;

void Transcoder::Feed(std::string_view input, std::string& out) { impl_->Feed(input, out); }
void Transcoder::Finish(std::string& out) { impl_->Finish(out); }
const TranscodeReport& Transcoder::report() const { return impl_->report; }
bool Transcoder::ok() const { return impl_->report.problem_count == impl_->report.replaced; }

TranscodeOptions KeepSourceForms(const TranscodeReport& read, TranscodeOptions options) {
  options.keep_jis = read.jis_forms_read & ~read.cp932_forms_read;
  options.keep_cp932 = read.cp932_forms_read & ~read.jis_forms_read;
  return options;
}

std::uint8_t MixedForms(const TranscodeReport& read) {
  return read.jis_forms_read & read.cp932_forms_read;
}

std::string Transcode(std::string_view input, TextEncoding from, TextEncoding to,
                      TranscodeOptions options, TranscodeReport& report) {
  Transcoder transcoder(from, to, options);
  std::string out;
  transcoder.Feed(input, out);
  transcoder.Finish(out);
  report = transcoder.report();
  return out;
}

}  // namespace kuvane::encoding
