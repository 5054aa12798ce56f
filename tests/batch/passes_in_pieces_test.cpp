// Passes run over pieces on several workers against the same passes chained through one reader:
// the same bytes and the same counts for every pass and chain, every piece size down to one
// byte, one worker and several, over texts whose lines end every way, that hold a Ctrl-Z, and
// whose lines are longer than a piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "batch/locale_text.h"
#include "batch/options.h"
#include "batch/passes_in_pieces.h"
#include "lines/deletion_list.h"
#include "pass_chain.h"
#include "platform/profile.h"
#include "temp_dir.h"
#include "transformed_source.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::batch {
namespace {

using testing::PassChain;
using testing::TransformedSource;

using kuvane::testing::ReadFileBytes;
using kuvane::testing::TempDir;

std::optional<std::string> FromUtf8(std::string_view text) {
  return ConvertToShiftJis(text, "UTF-8");
}

// Text made of pieces every pass has something to do with, picked at random: kana that take
// voicing marks, double-byte characters, blanks, tabs, commas, line ends of every kind, and now
// and then a long run without a newline. Without `lone_lf` every line feed follows a CR, as in
// most files, whose pieces then run as the file holds them.
std::string RandomText(std::uint32_t seed, std::size_t size, bool with_ctrl_z,
                       bool lone_lf = true) {
  static const char* const kBits[] = {
      "a",        "Z",        "9",        " ",        "\t",       ",",    "\r\n",    "\r\n",
      "\n",       "\r",       "\x82\xa0", "\xb6",     "\xde",     "\xca", "\xdf",    "\x81\x40",
      "\x83\x4b", "\x82\x60", "\x81\x5b", "\x81",     "~abc",     "\b",   "x",       "\r\n\r\n",
      "\x88\x9f", "\x82\xaa", "\xb3\xde", "\x81\x5f", "\x83\x5c", "abc",  "#",       "\x81\x9a",
      "-",        "\xb0",     "\x87\x40", "\xed\x40", "\xfa\x40", "1-2",  "\x81\x7c"};
  std::string text;
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  while (text.size() < size) {
    const std::uint32_t r = next();
    if (r % 97 == 0) {
      text.append(400 + r % 1500, r % 2 == 0 ? ' ' : 'b');  // a line longer than a chunk
    } else if (with_ctrl_z && r % 1999 == 0) {
      text += '\x1a';
    } else {
      const char* bit = kBits[r % std::size(kBits)];
      text += !lone_lf && bit[0] == '\n' ? "\r\n" : bit;
    }
  }
  return text;
}

std::vector<PassRequest> Passes(const std::vector<std::string_view>& options) {
  std::vector<std::string_view> args = options;
  args.push_back("in.txt");
  return ParseOptions(args, FromUtf8).passes;
}

// The output of the passes chained through one reader, as the batch program ran them before,
// written with `style`; `read` is the input's line-end style as the reader tells it.
std::string Chained(const std::string& in, const std::vector<PassRequest>& passes,
                    const PrivateProfile& profile, const std::string& out,
                    LineEndStyle style = LineEndStyle::CrLf, LineEndStyle* read = nullptr) {
  {
    FileReader input(in, Mode::Text);
    FileWriter output(out, Mode::Text, Create::TruncateNoFollow, style);
    PassChain chain(input, passes, profile);
    Pump(chain.output(), output);
    output.Commit();
    if (read != nullptr) *read = input.line_ends();
  }
  return ReadFileBytes(out);
}

std::string Pieced(const std::string& in, const std::vector<PassRequest>& passes,
                   const PrivateProfile& profile, const std::string& out,
                   const PieceSettings& settings, PieceCounts& counts,
                   LineEndStyle style = LineEndStyle::CrLf) {
  {
    FileReader input(in, Mode::Text);
    FileWriter output(out, Mode::Text, Create::TruncateNoFollow, style);
    counts = RunPassesInPieces(input, output, passes, profile, settings);
    output.Commit();
  }
  return ReadFileBytes(out);
}

TEST(Pieces, EveryPassAndChainGivesTheChainedBytes) {
  TempDir dir;
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  StoreDeletionList(profile, profile_names::kDelList1, {"abc", "~~", "\x82\xa0"});

  const std::vector<std::vector<std::string_view>> chains = {
      {},
      {"--expand-tabs=4"},
      {"--tabs-to-commas"},
      {"--delete-blank-lines"},
      {"--delete-empty-lines"},
      {"--delete-list=1"},
      {"--width=alpha=half,digit=half"},
      {"--width=katakana=full"},
      {"--symbols=1=half,3=full,7=half"},
      {"--case=upper"},
      {"--kana=hiragana"},
      {"--unify-codes"},
      {"--jis-x0208=half"},
      {"--dashes"},
      {"--delete-prefix=abc"},
      {"--expand-tabs=4", "--width=alpha=half,digit=half", "--delete-blank-lines", "--case=upper"},
      {"--tabs-to-commas", "--width=katakana=full", "--commas-to-tabs", "--expand-tabs=3"},
  };
  const struct {
    const char* name;
    std::string text;
  } inputs[] = {
      {"empty", ""},
      {"one line without a newline", "ab\tc"},
      {"CR LF lines", "a\tb\r\n\r\n  \r\nx\r\n"},
      {"a CR before the end", "a\r\nb\r"},
      {"line feeds alone", "a\tb\n\n  \nx\ry\n\x81\x5b-\n"},
      {"random, LF and lone CR among CR LF", RandomText(1, 8000, false)},
      {"random with Ctrl-Z", RandomText(2, 8000, true)},
      {"random, CR LF and lone CR", RandomText(4, 8000, false, false)},
      {"random, CR LF with Ctrl-Z", RandomText(5, 8000, true, false)},
      {"CR LF lines around a chunk's length",
       std::string(317, 'a') + "\r\n" + std::string(318, '\t') + "\r\n" + std::string(319, ' ') +
           "\r\n" + std::string(316, 'b') + "\r\r\n" + std::string(636, 'c') + "\r\n" +
           std::string(637, 'd') + "\r\n\x82\xa0\r\n" + std::string(318, 'e') + "\r"},
      {"one line far longer than a piece",
       std::string(9000, 'a') + "\r\n" + std::string(5000, ' ') + "\x82\xa0\r\r\n\r"},
  };
  const PieceSettings settings[] = {{1, 1}, {2, 3}, {4, 64}, {3, 1000}, {1, 4096}, {4, 1 << 20}};
  for (const auto& input : inputs) {
    const std::string in = dir.Write("in.txt", input.text);
    for (const auto& options : chains) {
      const std::vector<PassRequest> passes = Passes(options);
      // Written with CR LF, and with newlines kept as line feeds as for a file that had them.
      for (const LineEndStyle style : {LineEndStyle::CrLf, LineEndStyle::Lf}) {
        LineEndStyle read = LineEndStyle::CrLf;
        const std::string expected =
            Chained(in, passes, profile, dir.File("chained.txt"), style, &read);
        for (const PieceSettings& s : settings) {
          SCOPED_TRACE(std::string(input.name) + ", " + std::to_string(options.size()) +
                       " passes from " + (options.empty() ? "none" : std::string(options[0])) +
                       ", " + std::to_string(s.workers) + " workers, pieces of " +
                       std::to_string(s.piece_bytes) +
                       (style == LineEndStyle::Lf ? ", line feeds" : ", CR LF"));
          PieceCounts counts;
          EXPECT_TRUE(Pieced(in, passes, profile, dir.File("pieced.txt"), s, counts, style) ==
                      expected);
          EXPECT_EQ(counts.line_ends(), read);
        }
      }
    }
  }
}

// A Ctrl-Z anywhere ends the input in the piece it falls in, however the pieces are cut, and
// nothing after it is run or written.
TEST(Pieces, ACtrlZAnywhereEndsTheInputThere) {
  TempDir dir;
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  std::string base;
  for (int i = 0; base.size() < 400; ++i)
    base += std::string(i % 5, "ab \t"[i % 4]) + (i % 7 == 0 ? "\r\n\r\n" : "\r\n");
  for (const auto& options : std::vector<std::vector<std::string_view>>{
           {}, {"--case=upper"}, {"--delete-blank-lines"}, {"--expand-tabs=3"}}) {
    const std::vector<PassRequest> passes = Passes(options);
    for (std::size_t z = 0; z <= base.size(); z += 3) {
      std::string text = base;
      text.insert(text.begin() + static_cast<std::ptrdiff_t>(z), '\x1a');
      const std::string in = dir.Write("in.txt", text);
      const std::string expected = Chained(in, passes, profile, dir.File("chained.txt"));
      for (const PieceSettings& s :
           {PieceSettings{2, 16}, PieceSettings{3, 41}, PieceSettings{1, 64}}) {
        SCOPED_TRACE("Ctrl-Z at " + std::to_string(z) + ", " + std::to_string(options.size()) +
                     " passes, " + std::to_string(s.workers) + " workers, pieces of " +
                     std::to_string(s.piece_bytes));
        PieceCounts counts;
        EXPECT_TRUE(Pieced(in, passes, profile, dir.File("pieced.txt"), s, counts) == expected);
      }
    }
  }
}

// The window recounts its lines from what a pass read or kept: the pieces' counts add up to
// those of one reader.
TEST(Pieces, CountsAddUpOverThePieces) {
  TempDir dir;
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  for (const bool lone_lf : {true, false}) {
    const std::string text = RandomText(3, 30000, false, lone_lf);
    const std::string in = dir.Write("in.txt", text);
    for (const auto& options :
         std::vector<std::vector<std::string_view>>{{"--case=upper"},
                                                    {"--delete-blank-lines"},
                                                    {"--delete-empty-lines"},
                                                    {"--expand-tabs=4", "--width=alpha=half"}}) {
      const std::vector<PassRequest> passes = Passes(options);
      std::int64_t read = 0;
      std::int64_t kept = 0;
      {
        FileReader input(in, Mode::Text);
        PassTransform transform = passes[0].pass->make(passes[0], profile);
        TransformedSource result(input, *transform.line);
        std::string sink(4096, '\0');
        while (result.Read(sink.data(), sink.size()) != 0) {
        }
        read = result.chunks_read();
        kept = result.chunks_written();
      }
      for (const PieceSettings& s : {PieceSettings{1, 7}, PieceSettings{4, 100}}) {
        SCOPED_TRACE(std::string(options[0]) + ", pieces of " + std::to_string(s.piece_bytes));
        PieceCounts counts;
        Pieced(in, passes, profile, dir.File("pieced.txt"), s, counts);
        EXPECT_EQ(counts.chunks_read, read);
        EXPECT_EQ(counts.chunks_written, kept);
        EXPECT_EQ(counts.bytes_read, text.size());
      }
    }
  }
}

// Conversions made one walk, and line deletions moved before them, give the bytes of the passes
// run one at a time, each reading what the one before wrote, as the window runs them.
TEST(Pieces, FusedPassesGiveTheBytesOfOnePassAtATime) {
  TempDir dir;
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  const std::vector<std::vector<std::string_view>> chains = {
      {"--width=alpha=half,digit=half", "--symbols=1=half,2=half,3=half"},
      {"--width=alpha=full,symbol=half", "--delete-blank-lines", "--delete-empty-lines",
       "--symbols=1=full,3=half", "--width=alpha=half"},
      {"--case=upper", "--delete-blank-lines", "--kana=katakana", "--case=lower"},
      {"--kana=hiragana", "--delete-empty-lines", "--delete-prefix=abc", "--case=upper"},
      {"--width=symbol=full", "--delete-blank-lines", "--width=symbol=half", "--expand-tabs=3"},
      {"--width=katakana=full", "--width=alpha=half", "--case=upper", "--kana=hiragana"},
  };
  const std::string texts[] = {RandomText(6, 12000, false, false), RandomText(7, 12000, false),
                               "\x81\x40 \t\r\n\x82\x60"
                               "abc\r\n\r\n\x81"};
  for (const std::string& text : texts) {
    const std::string in = dir.Write("in.txt", text);
    for (const auto& options : chains) {
      // One pass at a time, from file to file.
      std::string step_in = in;
      for (std::size_t k = 0; k < options.size(); ++k) {
        const std::string step_out = dir.File("step" + std::to_string(k % 2) + ".txt");
        Chained(step_in, Passes({options[k]}), profile, step_out);
        step_in = step_out;
      }
      const std::string expected = ReadFileBytes(step_in);
      const std::vector<PassRequest> passes = Passes(options);
      SCOPED_TRACE(std::string(options[0]) + " and " + std::to_string(options.size() - 1) +
                   " more, on " + std::to_string(text.size()) + " bytes");
      EXPECT_TRUE(Chained(in, passes, profile, dir.File("chained.txt")) == expected);
      for (const PieceSettings& s : {PieceSettings{1, 64}, PieceSettings{3, 1000}}) {
        PieceCounts counts;
        EXPECT_TRUE(Pieced(in, passes, profile, dir.File("pieced.txt"), s, counts) == expected);
      }
    }
  }
}

// Pieces that are only read and written take two workers by default, passes one a core up to
// six; KUVANE_WORKERS fixes the count either way, and the pieces grow as the workers fewer.
// Workers beyond those the passes keep busy only wait their turn to read and to write: the
// default takes two for the reading and the writing, one more for each light pass and two for
// each heavy one, never more than the cores nor six; KUVANE_WORKERS fixes the count whatever the
// passes.
TEST(Pieces, TheDefaultWorkersAreThoseThePassesKeepBusy) {
  struct Case {
    std::vector<std::string_view> options;
    std::size_t useful;
  };
  const Case cases[] = {
      {{}, 2},
      {{"--tabs-to-commas"}, 3},
      {{"--delete-blank-lines"}, 3},
      {{"--case=upper"}, 3},
      {{"--width=alpha=half"}, 4},
      {{"--expand-tabs=4"}, 4},
      {{"--kana=katakana"}, 4},
      {{"--delete-empty-lines", "--delete-prefix=abc"}, 4},
      {{"--expand-tabs=4", "--width=alpha=half,digit=half", "--delete-blank-lines", "--case=upper"},
       8},
  };
  const char* fixed = std::getenv("KUVANE_WORKERS");
  const std::string kept = fixed != nullptr ? fixed : "";
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.useful);
    const std::vector<PassRequest> passes = Passes(c.options);
    const std::size_t useful = UsefulWorkers(passes);
    EXPECT_EQ(useful, c.useful);
    ::unsetenv("KUVANE_WORKERS");
    const PieceSettings settings = DefaultPieceSettings(useful);
    ::setenv("KUVANE_WORKERS", "5", 1);
    const PieceSettings fixed_settings = DefaultPieceSettings(useful);
    EXPECT_EQ(settings.workers, std::min<std::size_t>({cores, useful, kMaxDefaultWorkers}));
    EXPECT_EQ(fixed_settings.workers, 5u);
    // The pieces of fewer workers are no smaller: the memory is shared among them.
    EXPECT_GE(settings.piece_bytes, DefaultPieceBytes(kMaxDefaultWorkers));
  }
  if (fixed != nullptr) {
    ::setenv("KUVANE_WORKERS", kept.c_str(), 1);
  } else {
    ::unsetenv("KUVANE_WORKERS");
  }
}

}  // namespace
}  // namespace kuvane::batch
