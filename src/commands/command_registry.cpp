#include "commands/command_registry.h"

#include <algorithm>
#include <vector>

#include "cipher/cipher.h"
#include "commands/cipher_command.h"
#include "commands/file_commands.h"
#include "commands/inspect_command.h"
#include "commands/line_commands.h"
#include "commands/passes/all_passes.h"
#include "commands/recipe.h"
#include "commands/window_pass.h"
#include "lines/texts.h"
#include "workfiles/piece_pipeline.h"

namespace kuvane {

namespace {

using Context = CommandContext;

void Open(Context& c) {
  OpenResettingAppliedPasses(c, [&] { OnFileOpen(c.host, c.files); });
}

void ShowConverted(Context& c, bool converted) {
  c.files.show_converted = converted;
  c.host.RequestRepaint(true);
}

// The row is stored as given, with no range check, so the caller has to pass one that exists: the
// table passes 0 or the start of the last page.
void GoTo(Context& c, std::int64_t top) {
  c.files.ShownTopLine() = top;
  c.host.RequestRepaint(true);
}

// The passes of a recipe file, each run as its own conversion step, as its menu command runs
// it once its question is answered.
void RunRecipe(Context& c) {
  const std::optional<FileChoice> choice = c.host.ChooseFileToOpen(texts::kRecipeFilter);
  if (!choice) return;
  std::vector<PassRequest> passes;
  try {
    // The whole recipe is read before its first pass runs, so a mistake reported as UsageError
    // anywhere in it stops the command with the work files unchanged. Other exceptions are not
    // caught here and go on to the caller.
    passes = ReadRecipe(choice->path);
  } catch (const UsageError& e) {
    c.host.ShowMessage(e.what(), texts::kRunRecipeCaption, Buttons::Ok, Icon::Exclamation);
    return;
  }
  // Passes run in recipe order. If one throws, those before it stay in the applied list and those
  // after it do not run.
  for (const PassRequest& pass : passes) ApplyPass(c, pass);
}

using E = EnableRule;
using C = CheckRule;

const CommandInfo kCommands[] = {
    {.id = ID_FILE_OPEN, .prompt = "ｿｰｽﾌｧｲﾙを読込む", .enable = E::Always, .handler = Open},
    {.id = ID_FILE_SAVE,
     .prompt = "ﾌｧｲﾙを上書きして保存",
     .enable = E::Converted,
     .handler = [](Context& c) { OnFileSave(c.host, c.files); }},
    {.id = ID_FILE_SAVE_AS,
     .prompt = "ﾌｧｲﾙを新しい名前で保存",
     .enable = E::Converted,
     .handler = [](Context& c) { OnFileSaveAs(c.host, c.files); }},
    {.id = ID_FILE_INSPECT,
     .prompt = "ｿｰｽﾌｧｲﾙの内容を診断",
     .handler = [](Context& c) { OnFileInspect(c.host, c.files); }},
    {.id = ID_APP_EXIT,
     .prompt = "KUVANE を終了",
     .enable = E::Always,
     .handler = [](Context& c) { c.window.Close(); }},
    {.id = ID_RUN_RECIPE, .prompt = "ﾚｼﾋﾟの変換を順に実行", .handler = RunRecipe},
    {.id = ID_FILE_CIPHER,
     .prompt = "ﾌｧｲﾙの暗号化",
     .enable = E::Always,
     .handler = [](Context& c) { OnFileCipher(c.host, LoadKeyAddend(c.profile)); }},
    {.id = ID_VIEW_CONVERTED,
     .prompt = "変換されたﾌｧｲﾙ表示",
     .check = C::ShowConverted,
     .handler = [](Context& c) { ShowConverted(c, true); }},
    {.id = ID_VIEW_SOURCE,
     .prompt = "ｿｰｽﾌｧｲﾙ表示",
     .check = C::ShowSource,
     .handler = [](Context& c) { ShowConverted(c, false); }},
    {.id = ID_GOTO_TOP, .prompt = "ﾌｧｲﾙ先頭に", .handler = [](Context& c) { GoTo(c, 0); }},
    {.id = ID_GOTO_LAST,
     .prompt = "ﾌｧｲﾙの最終行に",
     .handler =
         [](Context& c) {
           // The row that puts the last line at the foot of the window: 100 lines at 30 a page
           // give 70. A text shorter than a page would go negative, 10 - 30 = -20, and is held at
           // 0.
           GoTo(c, std::max<std::int64_t>(c.files.ShownLineCount() - c.window.LinesPerPage(), 0));
         }},
    {.id = ID_VIEW_APPLIED,
     .prompt = "変換の記録を表示",
     .handler = [](Context& c) { c.window.ShowAppliedPasses(); }},
    {.id = ID_TAB_WIDTH,
     .prompt = "ﾀﾌﾞの桁数設定",
     .enable = E::Always,
     .handler = [](Context& c) { OnTabWidth(c.host, c.settings); }},
    {.id = ID_VIEW_TOOLBAR,
     .prompt = "ﾂｰﾙﾊﾞｰの表示または非表示",
     .enable = E::Always,
     .check = C::ToolBarShown,
     .handler = [](Context& c) { c.window.ToggleToolBar(); }},
    {.id = ID_VIEW_STATUS_BAR,
     .prompt = "ｽﾃｰﾀｽﾊﾞｰの表示または非表示",
     .enable = E::Always,
     .check = C::StatusBarShown,
     .handler = [](Context& c) { c.window.ToggleStatusBar(); }},
    {.id = ID_APP_ABOUT,
     .prompt = "ﾊﾞｰｼﾞｮﾝ､版権の表示",
     .enable = E::Always,
     .handler = [](Context& c) { c.window.ShowAbout(); }},
    {.id = ID_FILE_MRU_FILE1,
     .prompt = "このﾌｧｲﾙを開く",
     .enable = E::Always,
     .handler = [](Context& c) { c.window.OpenRecentFile(0); }},
    {.id = ID_FILE_MRU_FILE2,
     .prompt = "このﾌｧｲﾙを開く",
     .enable = E::Always,
     .handler = [](Context& c) { c.window.OpenRecentFile(1); }},
    {.id = ID_FILE_MRU_FILE3,
     .prompt = "このﾌｧｲﾙを開く",
     .enable = E::Always,
     .handler = [](Context& c) { c.window.OpenRecentFile(2); }},
    {.id = ID_FILE_MRU_FILE4,
     .prompt = "このﾌｧｲﾙを開く",
     .enable = E::Always,
     .handler = [](Context& c) { c.window.OpenRecentFile(3); }},
    {.id = ID_EDIT_COPY,
     .prompt = "選択した行をｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ",
     .handler = [](Context& c) { c.window.CopySelection(); }},
    {.id = ID_EDIT_FIND,
     .prompt = "文字列を検索",
     .handler = [](Context& c) { c.window.Find(FindStep::Ask); }},
    {.id = ID_EDIT_REPEAT,
     .prompt = "次を検索",
     .handler = [](Context& c) { c.window.Find(FindStep::Next); }},
    {.id = ID_EDIT_FIND_PREVIOUS,
     .prompt = "前を検索",
     .handler = [](Context& c) { c.window.Find(FindStep::Previous); }},
    {.id = ID_GOTO_ROW,
     .prompt = "指定した行に移動",
     .handler = [](Context& c) { c.window.GoToRow(); }},
};

// The commands of this table, then those of the passes.
template <typename T, typename Keep>
std::vector<std::reference_wrapper<const T>> Select(Keep keep) {
  std::vector<std::reference_wrapper<const T>> selected;
  for (const CommandInfo& info : kCommands)
    if (const T* item = keep(info)) selected.emplace_back(*item);
  for (const CommandInfo& info : passes::AllPasses())
    if (const T* item = keep(info)) selected.emplace_back(*item);
  return selected;
}

}  // namespace

// The list of applied passes starts afresh once an Open has loaded a new file, even when tidying
// up after that fails; an Open that fails before leaves the file it had, and so its list.
void OpenResettingAppliedPasses(CommandContext& c, const std::function<void()>& open) {
  const std::uint64_t opens = c.files.opens;
  struct Restart {
    CommandContext& c;
    std::uint64_t opens;
    ~Restart() {
      if (c.files.opens != opens) c.applied.clear();
    }
  } restart{c, opens};
  open();
}

// Filled on the first call and kept, so later calls return the same vector. The rows for
// --delete-prefix and --delete-list have no id and do not appear here.
const std::vector<std::reference_wrapper<const CommandInfo>>& Commands() {
  static const auto commands =
      Select<CommandInfo>([](const CommandInfo& info) { return info.id != 0 ? &info : nullptr; });
  return commands;
}

// Built once like Commands, but refers to the pass member inside each row, which is why a PassInfo
// pointer taken from here stays valid in requests for the life of the program.
const std::vector<std::reference_wrapper<const PassInfo>>& Passes() {
  static const auto passes = Select<PassInfo>(
      [](const CommandInfo& info) { return info.pass.option.empty() ? nullptr : &info.pass; });
  return passes;
}

// The loop variable binds to the row in the table, not to the wrapper in the vector, so the
// returned address outlives the call. An unknown id gives null, and so does 0.
const CommandInfo* FindCommand(int id) {
  for (const CommandInfo& info : Commands())
    if (info.id == id) return &info;
  return nullptr;
}

// Matches the whole option with its leading dashes and without a value: --case is found, while
// case and --case=upper give null.
const PassInfo* FindPass(std::string_view option) {
  for (const PassInfo& pass : Passes())
    if (pass.option == option) return &pass;
  return nullptr;
}

// Starts from 2 and adds 2 for a heavy pass and 1 for another, so a kana pass alone gives 4, a
// case pass alone 3, both together 5, and an empty list 2.
std::size_t UsefulWorkers(std::span<const PassRequest> passes) {
  std::size_t workers = 2;
  for (const PassRequest& request : passes)
    workers += request.pass->cost == PassCost::Heavy ? 2 : 1;
  return workers;
}

// Writes a request as option=value, such as --case=upper when the pass formats its value as upper.
// A pass whose format returns no value is written as the option alone, without the equals sign.
std::string FormatPass(const PassRequest& request, TextConverter from_sjis) {
  std::string text(request.pass->option);
  if (const std::optional<std::string> value = request.pass->format(request, from_sjis))
    text.append(1, '=').append(*value);
  return text;
}

// Does not consult StateOf, so the caller decides whether the command is enabled. A question
// answered with no gives no request, and then nothing is run or noted.
void Execute(const CommandInfo& command, CommandContext& context) {
  if (command.ask == nullptr) {
    command.handler(context);
    return;
  }
  if (const std::optional<PassRequest> request = command.ask(context, command))
    ApplyPass(context, *request);
}

void ApplyPass(CommandContext& context, const PassRequest& request) {
  const PassInfo& pass = *request.pass;
  // One transform for each worker that takes pieces of the file; a count is the sum of theirs.
  std::vector<PassTransform> transforms;
  const unsigned workers = DefaultPieceSettings(UsefulWorkers({&request, 1})).workers;
  for (unsigned i = 0; i < workers; ++i) transforms.push_back(pass.make(request, context.profile));
  std::vector<ChainStage> stages;
  for (const PassTransform& t : transforms) stages.push_back({t.line.get(), t.block.get()});
  RunWindowPass(context.host, context.files, stages, pass.recount);
  if (transforms.front().count) {
    std::int64_t count = 0;
    for (const PassTransform& t : transforms) count += t.count();
    context.host.SetStatusPane(0, pass.count.status + std::to_string(count));
  }
  context.applied.push_back(request);
}

CommandState StateOf(const CommandInfo& info, const WorkFileSet& files, bool toolbar_shown,
                     bool status_bar_shown) {
  CommandState state{false, false};
  switch (info.enable) {
    case EnableRule::Always:
      state.enabled = true;
      break;
    case EnableRule::Loaded:
      state.enabled = files.loaded;
      break;
    case EnableRule::Converted:
      state.enabled = files.converted;
      break;
  }
  switch (info.check) {
    case CheckRule::None:
      break;
    case CheckRule::ShowConverted:
      state.checked = files.show_converted;
      break;
    case CheckRule::ShowSource:
      state.checked = !files.show_converted;
      break;
    case CheckRule::ToolBarShown:
      state.checked = toolbar_shown;
      break;
    case CheckRule::StatusBarShown:
      state.checked = status_bar_shown;
      break;
  }
  return state;
}

}  // namespace kuvane
