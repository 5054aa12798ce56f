// The profile: reading a large KUVANE.INI and looking up the longest deletion list in it, and
// rewriting one value of it, beside cat of the same file.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/profile.h"

namespace {

using kuvane::bench::BenchContext;

constexpr int kListEntries = 32767;

// The profile lies beside the input text; the shell reference names it as "$IN.ini".
std::string ProfilePath(const BenchContext& ctx) { return ctx.input + ".ini"; }

void Put(std::string& out, int number) { out += std::to_string(number); }

// A key with a value of kana and ASCII, about 35 bytes, as many settings and lists look.
void Entry(std::string& out, const char* key, int number) {
  out += key;
  Put(out, number);
  out += "=\x82\xa0\x82\xa2\x83\x41\x83\x61 item ";
  Put(out, number * 7 % 100003);
  out += "\r\n";
}

// About `bytes` bytes of sections of 100 keys each, a comment in every one, and the longest
// deletion list halfway through, so that every lookup of it has the sections before it to pass.
// Written once for every run of the same size.
std::string MakeProfile(const BenchContext& ctx) {
  const std::string path = ProfilePath(ctx);
  static std::string made;
  if (made == path) return path;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + path);
  std::string block;
  std::int64_t written = 0;
  bool list_written = false;
  for (int section = 0; written < ctx.bytes; ++section) {
    block.clear();
    if (!list_written && written >= ctx.bytes / 2) {
      block += "[DEL_LIST]\r\nCOUNT=";
      Put(block, kListEntries);
      block += "\r\n";
      for (int i = 0; i < kListEntries; ++i) Entry(block, "STRING", i);
      list_written = true;
    }
    block += "[Section";
    Put(block, section);
    block += "]\r\n; kept as written\r\n";
    for (int key = 0; key < 100; ++key) Entry(block, "Key", key);
    if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) {
      std::fclose(file);
      throw std::runtime_error("cannot write " + path);
    }
    written += static_cast<std::int64_t>(block.size());
  }
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
  made = path;
  return path;
}

}  // namespace

KUVANE_BENCH_CASE_WITH_SETUP(
    "platform: read a profile, look up a list", "cat \"$IN.ini\" > /dev/null", MakeProfile,
    [](BenchContext& ctx) {
      const kuvane::PrivateProfile profile(ProfilePath(ctx));
      const kuvane::PrivateProfile::Snapshot stored = profile.Read();
      const std::int64_t count = stored.GetInt("DEL_LIST", "COUNT", 0);
      if (count != kListEntries) throw std::runtime_error("list not read");
      std::size_t bytes = 0;
      for (std::int64_t i = 0; i < count; ++i) {
        bytes += stored.GetString("DEL_LIST", "STRING" + std::to_string(i), "").size();
      }
      if (bytes == 0) throw std::runtime_error("list empty");
    });

// One changed value costs a read and a whole rewrite (through a temporary, flushed to disk).
KUVANE_BENCH_CASE_WITH_SETUP("platform: rewrite one value of a profile", "cp \"$IN.ini\" \"$OUT\"",
                             MakeProfile, [](BenchContext& ctx) {
                               static int value = 0;
                               kuvane::PrivateProfile profile(ProfilePath(ctx));
                               profile.WriteInt("Section0", "Key0", ++value);
                             });
