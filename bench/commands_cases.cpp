// The window's passes as its commands run them (ApplyPass): the request that a dialog's answer
// makes, each worker's transform made from it, and as many workers as the pass keeps busy. The
// request is spelled as kuvane-batch's option, so each case matches a row of its bench.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "commands/command_registry.h"
#include "commands/pass_registry.h"
#include "commands/recipe.h"
#include "harness.h"
#include "platform/profile.h"

namespace {

using kuvane::bench::BenchContext;

// The window's own controls, which no pass reaches.
struct NoWindow final : kuvane::WindowControls {
  void CopySelection() override {}
  void Find(kuvane::FindStep) override {}
  void GoToRow() override {}
  void OpenRecentFile(int) override {}
  void Close() override {}
  void ToggleToolBar() override {}
  void ToggleStatusBar() override {}
  void ShowAbout() override {}
  std::int64_t LinesPerPage() const override { return 0; }
};

// The bench's options are ASCII, the same in every encoding.
std::optional<std::string> AsItStands(std::string_view text) { return std::string(text); }

void RunCommand(BenchContext& ctx, std::string_view spelled) {
  // No stored list is read by these passes: a profile no file holds gives the defaults.
  kuvane::PrivateProfile profile(ctx.output + ".KUVANE.INI");
  kuvane::ConversionSettings settings;
  NoWindow window;
  std::vector<kuvane::PassRequest> applied;
  kuvane::CommandContext context{ctx.host, ctx.files, settings, profile, window, applied};
  kuvane::ApplyPass(context, kuvane::ParsePassArgument(spelled, AsItStands));
}

#define KUVANE_WINDOW_PASS_CASE(spelled)         \
  KUVANE_BENCH_CASE("window pass: " spelled, "", \
                    [](BenchContext& ctx) { RunCommand(ctx, spelled); })

KUVANE_WINDOW_PASS_CASE("--expand-tabs=4");
KUVANE_WINDOW_PASS_CASE("--tabs-to-commas");
KUVANE_WINDOW_PASS_CASE("--delete-blank-lines");
KUVANE_WINDOW_PASS_CASE("--delete-prefix=abc");
KUVANE_WINDOW_PASS_CASE("--width=alpha=half,digit=half,symbol=half");
KUVANE_WINDOW_PASS_CASE("--symbols=1=half,2=half,3=half");
KUVANE_WINDOW_PASS_CASE("--case=upper");
KUVANE_WINDOW_PASS_CASE("--kana=katakana");
KUVANE_WINDOW_PASS_CASE("--kana=hiragana");

}  // namespace
