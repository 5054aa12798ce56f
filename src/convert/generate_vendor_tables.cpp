// Build-time generator of the vendor character tables (vendor_tables.h). Decodes every
// double-byte code of code page 932 with the C library's iconv and decomposes characters with
// ICU's NFKC, then writes the tables as C++ source.
//
// Usage: generate_vendor_tables OUTPUT.cpp

#include <iconv.h>
#include <unicode/uclean.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "convert/vendor_tables.h"

namespace {

using kuvane::SjisCode;
namespace vendor = kuvane::vendor;

// Ends the process with status 1 on the spot, so callers carry on as if the checked condition
// holds and need no error path of their own.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "generate_vendor_tables: %s\n", what);
  std::exit(1);
}

// Owns one iconv descriptor and reuses it for every code. Copying is deleted because two copies
// would close the same descriptor.
class Decoder {
 public:
  // Naming the byte order keeps iconv from writing a byte order mark, so one character is exactly
  // four bytes of output.
  Decoder() : cd_(iconv_open("UTF-32LE", "CP932")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no CP932 decoder");
  }
  ~Decoder() { iconv_close(cd_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // The one code point that the double-byte `code` decodes to, or 0.
  char32_t Decode(SjisCode code) {
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[16];
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = sizeof in;
    std::size_t out_left = sizeof out;
    // Returns the descriptor to its initial state, so a code that failed before cannot affect this
    // one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      return 0;
    }
    // Two input bytes that decode as two characters give 8 bytes of output and are refused here,
    // as is input left over.
    if (in_left != 0 || sizeof out - out_left != 4) return 0;
    char32_t cp;
    // The little-endian bytes are copied as they are, so the build host must be little-endian too.
    std::memcpy(&cp, out, 4);
    return cp;
  }

 private:
  iconv_t cd_;
};

// Goes through UTF-16, the form ICU normalizes: two units hold any code point, and a result longer
// than 64 units makes ICU report an error, which ends the run.
std::u32string Nfkc(const UNormalizer2* nfkc, char32_t cp) {
  UChar src[2];
  std::int32_t src_size = 0;
  U16_APPEND_UNSAFE(src, src_size, static_cast<UChar32>(cp));
  UChar dst[64];
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t size = unorm2_normalize(nfkc, src, src_size, dst, 64, &status);
  if (U_FAILURE(status)) Fail("NFKC failed");
  std::u32string out;
  for (std::int32_t i = 0; i < size;) {
    UChar32 c;
    // U16_NEXT advances i itself, by two for a surrogate pair, which is why the loop header has no
    // increment.
    U16_NEXT(dst, i, size, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

void AppendCode(std::string& bytes, SjisCode code) {
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
}

bool IsAsciiAlnum(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The tables under construction, their replacement strings pooled.
struct Output {
  std::string pool;
  std::map<std::string, std::size_t> offsets;
  vendor::Table unified{};
  vendor::Table jis_half{};
  vendor::Table jis_full{};

  // Equal strings share one place in the pool. If the first string has 2 bytes, it gets offset 0
  // and the next new one offset 2; asking for the first again returns offset 0 and adds nothing.
  vendor::Entry Replacement(const std::string& bytes) {
    auto [it, added] = offsets.emplace(bytes, pool.size());
    if (added) pool += bytes;
    // The entry holds a 16-bit offset and an 8-bit size; without this check the casts below would
    // silently cut off larger values.
    if (it->second > 0xFFFF || bytes.size() > 0xFF) Fail("replacement pool too large");
    return {static_cast<std::uint16_t>(it->second), static_cast<std::uint8_t>(bytes.size()),
            vendor::Kind::Replaced};
  }
};

// Every entry, one line per 8, each line led by the code of its first entry.
void WriteTable(std::FILE* f, const char* name, const vendor::Table& table) {
  std::fprintf(f, "const Table %s = {{", name);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const vendor::Entry& e = table[i];
    // Each lead byte owns 256 consecutive entries, so index 256 + 0x40 is trail 40 under the
    // second lead of kLeads.
    if (i % 8 == 0) {
      std::fprintf(f, "\n    /* %02X%02X */", vendor::kLeads[i / 256],
                   static_cast<unsigned>(i % 256));
    }
    // R, K and U are the short constants that main writes at the top of the generated source; the
    // two must stay in step.
    std::fprintf(f, " {%u, %u, %s},", e.offset, e.size,
                 e.kind == vendor::Kind::Replaced ? "R"
                 : e.kind == vendor::Kind::Kept   ? "K"
                                                  : "U");
  }
  std::fprintf(f, "\n}};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: generate_vendor_tables OUTPUT.cpp");

  Decoder decoder;
  std::map<SjisCode, char32_t> decoded;
  std::map<char32_t, std::vector<SjisCode>> codes_of;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!kuvane::IsLeadByte(static_cast<std::uint8_t>(lead))) continue;
    // Every trail value is tried; those that form no character decode to 0 and are dropped.
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const auto code = static_cast<SjisCode>(lead * 256 + trail);
      const char32_t cp = decoder.Decode(code);
      if (cp == 0) continue;
      decoded[code] = cp;
      codes_of[cp].push_back(code);
    }
  }
  // The JIS X 0208 character of each code point it has (the lowest code, should there be two).
  std::map<char32_t, SjisCode> jis;
  for (const auto& [code, cp] : decoded) {
    // The map runs in ascending code order and emplace never overwrites, so the first code stored
    // stays.
    if (vendor::InJisX0208Rows(code)) jis.emplace(cp, code);
  }
  // Stops on a decoder with gaps, which would otherwise yield plausible tables that mark
  // convertible characters as Kept.
  if (jis.size() < 6800) Fail("the CP932 decoder lacks JIS X 0208");

  Output out;
  for (const auto& [cp, codes] : codes_of) {
    if (codes.size() < 2) continue;
    SjisCode best = codes.front();
    for (SjisCode c : codes) {
      // The codes were collected in ascending order, so on equal rank the strict comparison keeps
      // the lowest.
      if (vendor::CodeRank(c) < vendor::CodeRank(best)) best = c;
    }
    std::string bytes;
    AppendCode(bytes, best);
    for (SjisCode c : codes) {
      if (c == best) continue;
      // EntryIndex is applied only to codes that have passed InVendorRanges, here and in the loop
      // below.
      if (!vendor::InVendorRanges(c)) Fail("a duplicate code outside the vendor ranges");
      out.unified[vendor::EntryIndex(static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c & 0xFF))] = out.Replacement(bytes);
    }
  }

  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  if (U_FAILURE(status)) Fail("ICU has no NFKC");
  for (const auto& [code, cp] : decoded) {
    if (!vendor::InVendorRanges(code)) continue;
    const std::size_t index = vendor::EntryIndex(static_cast<std::uint8_t>(code >> 8),
                                                 static_cast<std::uint8_t>(code & 0xFF));
    // A character with a JIS X 0208 code takes it before any decomposition is tried, the same in
    // both tables.
    if (auto it = jis.find(cp); it != jis.end()) {
      std::string bytes;
      AppendCode(bytes, it->second);
      out.jis_half[index] = out.jis_full[index] = out.Replacement(bytes);
      continue;
    }
    // Both forms are built side by side: Ⅳ gives the bytes 49 56 in half and 82 68 82 75 in full.
    // Only letters and digits widen, so the parentheses of ㈱ stay single bytes in both.
    std::string half;
    std::string full;
    bool representable = true;
    for (char32_t c : Nfkc(nfkc, cp)) {
      if (c >= 0x20 && c <= 0x7E) {
        half.push_back(static_cast<char>(c));
        AppendCode(full, IsAsciiAlnum(c) ? kuvane::ToFullWidth(static_cast<SjisCode>(c))
                                         : static_cast<SjisCode>(c));
      } else if (auto it = jis.find(c); it != jis.end()) {
        AppendCode(half, it->second);
        AppendCode(full, it->second);
      } else {
        // One character without a form rejects the whole decomposition; the partial strings are
        // dropped, so nothing is half converted.
        representable = false;
        break;
      }
    }
    if (!representable) {
      out.jis_half[index].kind = out.jis_full[index].kind = vendor::Kind::Kept;
      continue;
    }
    out.jis_half[index] = out.Replacement(half);
    out.jis_full[index] = out.Replacement(full);
  }
  // Releases ICU's data, the nfkc instance included, so it must come after the last Nfkc call.
  u_cleanup();

  const std::string path = argv[1];
  // The source is written under a temporary name and renamed only when complete, so a build never
  // picks up a partial file at the real path.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (f == nullptr) Fail("cannot create the output");
  std::fprintf(f,
               "// Generated by generate_vendor_tables from iconv's CP932 and ICU's NFKC; do not "
               "edit.\n\n#include \"convert/vendor_tables.h\"\n\nnamespace kuvane::vendor {\n\n"
               "namespace {\n\nconstexpr Kind U = Kind::Unchanged;\nconstexpr Kind R = "
               "Kind::Replaced;\nconstexpr Kind K = Kind::Kept;\n\n}  // namespace\n\n");
  WriteTable(f, "kUnifiedCodes", out.unified);
  WriteTable(f, "kJisX0208Half", out.jis_half);
  WriteTable(f, "kJisX0208Full", out.jis_full);
  std::fprintf(f, "const char kReplacementBytes[] =");
  for (std::size_t i = 0; i < out.pool.size(); ++i) {
    if (i % 32 == 0) std::fprintf(f, "\n    \"");
    // A \x escape takes in all hex digits that follow it; here a backslash or a closing quote
    // always comes next, so each escape stays one byte.
    std::fprintf(f, "\\x%02X", static_cast<unsigned char>(out.pool[i]));
    if (i % 32 == 31 || i + 1 == out.pool.size()) std::fprintf(f, "\"");
  }
  // An empty pool has opened no literal, so an empty one is written to keep the declaration valid.
  std::fprintf(f, "%s;\n\n}  // namespace kuvane::vendor\n", out.pool.empty() ? " \"\"" : "");
  // Buffered write errors can surface as late as fclose, so the rename waits for its success.
  if (std::fclose(f) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    Fail("cannot write the output");
  }
  return 0;
}
