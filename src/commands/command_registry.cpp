#include "commands/command_registry.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "cipher/cipher.h"
#include "commands/cipher_command.h"
#include "commands/file_commands.h"
#include "commands/inspect_command.h"
#include "commands/line_commands.h"
#include "commands/pass_options.h"
#include "commands/recipe.h"
#include "commands/window_pass.h"
#include "convert/case_conversion.h"
#include "convert/code_unification.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "lines/texts.h"
#include "workfiles/piece_pipeline.h"

namespace kuvane {

namespace {

using namespace pass_options;
using Context = CommandContext;
using Profile = PrivateProfile;
using Asked = std::optional<PassRequest>;

void Open(Context& c) {
  OpenAfresh(c, [&] { OnFileOpen(c.host, c.files); });
}

void ShowConverted(Context& c, bool converted) {
  c.files.m_bShowConverted = converted;
  c.host.RequestRepaint(true);
}

void GoTo(Context& c, std::int64_t top) {
  c.files.ShownTopLine() = top;
  c.host.RequestRepaint(true);
}

// The question of a character conversion: its dialog, opened with the stored values, keeps them
// in the settings on OK.
template <DialogKind kDialog, auto kField>
Asked AskDialog(Context& c, const CommandInfo& self) {
  auto& values = c.settings.*kField;
  if (!Ask<kDialog>(c.host, values)) return std::nullopt;
  return PassRequest{&self.pass, values};
}

// The question of a pass without values: a Yes/No confirmation.
template <const char* kText, const char* kCaption>
Asked AskConfirm(Context& c, const CommandInfo& self) {
  if (!Confirm(c.host, kText, kCaption)) return std::nullopt;
  return PassRequest{&self.pass, std::monostate{}};
}

// The unification has nothing to choose: its dialog says what it does and runs it or not.
Asked AskUnifyCodes(Context& c, const CommandInfo& self) {
  if (!Ask<DialogKind::UnifyCodes>(c.host)) return std::nullopt;
  return PassRequest{&self.pass, std::monostate{}};
}

// Any stored width but 0 stands for full width, as the dialog shows it.
Asked AskJisX0208(Context& c, const CommandInfo& self) {
  if (!Ask<DialogKind::JisX0208>(c.host, c.settings.JisWidth)) return std::nullopt;
  return PassRequest{&self.pass, c.settings.JisWidth == 0 ? AlnumWidth::Half : AlnumWidth::Full};
}

// Each stored rule but 0 is on.
Asked AskDashes(Context& c, const CommandInfo& self) {
  const DashOptions& dashes = c.settings.Dashes;
  if (!Ask<DialogKind::Dashes>(c.host, c.settings.Dashes)) return std::nullopt;
  std::uint8_t rules = 0;
  if (dashes.kana != 0) rules |= kHyphenAfterKana;
  if (dashes.digits != 0) rules |= kDashBetweenDigits;
  if (dashes.join != 0) rules |= kJoinLongVowels;
  return PassRequest{&self.pass, rules};
}

std::int64_t UnconvertedCount(const PassTransform& transform) {
  return dynamic_cast<const JisX0208Conversion&>(*transform.line).unconverted();
}

// Tab expansion at the tab width of the settings.
Asked AskTabToSpace(Context& c, const CommandInfo& self) {
  if (!Confirm(c.host, texts::kTabToSpace, texts::kTabToSpaceCaption)) return std::nullopt;
  return PassRequest{&self.pass, EffectiveTabWidth(c.settings.TabWidth)};
}

// Both list commands run the one pass --delete-list, with their list's number.
template <std::int16_t kList>
Asked AskList(Context& c, const CommandInfo&) {
  const bool first = kList == 1;
  if (!AskDeletionList(c.host, c.profile,
                       first ? profile_names::kDelList1 : profile_names::kDelList2,
                       first ? c.settings.DelNullOption1 : c.settings.DelNullOption2))
    return std::nullopt;
  return PassRequest{FindPass("--delete-list"), kList};
}

// The passes of a recipe file, each run as its own conversion step, as its menu command runs
// it once its question is answered.
void RunRecipe(Context& c) {
  const std::optional<FileChoice> choice = c.host.ChooseFileToOpen(texts::kRecipeFilter);
  if (!choice) return;
  std::vector<PassRequest> passes;
  try {
    passes = ReadRecipe(choice->path);
  } catch (const UsageError& e) {
    c.host.ShowMessage(e.what(), texts::kRunRecipeCaption, Buttons::Ok, Icon::Exclamation);
    return;
  }
  for (const PassRequest& pass : passes) ApplyPass(c, pass);
}

using E = EnableRule;
using C = CheckRule;
using V = OptionValue;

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
    {.id = ID_CONVERT_WIDTH,
     .prompt = "全角・半角変換",
     .ask = AskDialog<DialogKind::Width, &ConversionSettings::WidthOptions>,
     .pass = {.option = "--width",
              .value = V::Required,
              .value_name = "G=M[,G=M]...",
              .help = "full/half width; G is hiragana (M half, half-plain), katakana (full, half, "
                      "half-plain), alpha, digit or symbol (full, half); groups not named are "
                      "left alone",
              .parse = ParseWidth,
              .format = FormatWidth,
              .make =
                  [](const PassRequest& r, const Profile&) {
                    return Line<WidthConversion>(r.Values<WidthGroupOptions>());
                  },
              .cost = PassCost::Heavy}},
    {.id = ID_CONVERT_SYMBOL,
     .prompt = "半角記号変換",
     .ask = AskDialog<DialogKind::Symbols, &ConversionSettings::SymbolOptions>,
     .pass = {.option = "--symbols",
              .value = V::Required,
              .value_name = "N=M[,N=M]...",
              .help = "half-width symbols; N is the group 1 to 7, M full or half",
              .parse = ParseSymbols,
              .format = FormatSymbols,
              .make =
                  [](const PassRequest& r, const Profile&) {
                    return Line<SymbolConversion>(r.Values<SymbolGroupOptions>());
                  },
              .cost = PassCost::Heavy}},
    {.id = ID_CONVERT_CASE,
     .prompt = "大文字・小文字変換",
     .ask = AskDialog<DialogKind::Case, &ConversionSettings::CaseMode>,
     .pass = {.option = "--case",
              .value = V::Required,
              .value_name = "upper|lower",
              .help = "letter case",
              .parse = ParseCase,
              .format = FormatCase,
              .make = [](const PassRequest& r,
                         const Profile&) { return Line<CaseConversion>(r.Values<std::int16_t>()); },
              .recount = Recount::ChunksRead}},
    {.id = ID_CONVERT_KANA,
     .prompt = "カタカナ←→ひらがな",
     .ask = AskDialog<DialogKind::Kana, &ConversionSettings::KanaMode>,
     .pass = {.option = "--kana",
              .value = V::Required,
              .value_name = "hiragana|katakana",
              .help = "katakana to hiragana, or hiragana to katakana",
              .parse = ParseKana,
              .format = FormatKana,
              .make = [](const PassRequest& r,
                         const Profile&) { return Line<KanaConversion>(r.Values<std::int16_t>()); },
              .cost = PassCost::Heavy}},
    {.id = ID_CONVERT_UNIFY_CODES,
     .prompt = "機種依存文字の重複コードを統一",
     .ask = AskUnifyCodes,
     .pass = {.option = "--unify-codes",
              .help = "one code for each character: a vendor code that repeats another code of "
                      "its character becomes the code that code page 932 writes for it",
              .parse = ParsePlain,
              .format = FormatPlain,
              .make = [](const PassRequest&, const Profile&) { return Line<CodeUnification>(); },
              .cost = PassCost::Heavy}},
    {.id = ID_CONVERT_JIS_X0208,
     .prompt = "機種依存文字をJIS第一・第二水準の文字に変換",
     .ask = AskJisX0208,
     .pass = {.option = "--jis-x0208",
              .value = V::Optional,
              .value_name = "half|full",
              .help = "vendor characters that JIS X 0208 lacks become their compatibility form "
                      "in JIS X 0208 and ASCII, its letters and digits half (default) or full "
                      "width; characters without such a form stay and are counted",
              .parse = ParseJisX0208,
              .format = FormatJisX0208,
              .make =
                  [](const PassRequest& r, const Profile&) {
                    return Line<JisX0208Conversion>(r.Values<AlnumWidth>());
                  },
              .count = {.name = "unconverted",
                        .status = "JIS第一・第二水準にない文字: ",
                        .read = UnconvertedCount},
              .cost = PassCost::Heavy}},
    {.id = ID_CONVERT_DASHES,
     .prompt = "長音記号・ハイフンの統一",
     .ask = AskDashes,
     .pass = {.option = "--dashes",
              .value = V::Optional,
              .value_name = "RULES",
              .help = "long-vowel marks and hyphens; RULES is none or a list of kana (a hyphen "
                      "after kana becomes the long-vowel mark), digits (a dash between digits "
                      "becomes a hyphen) and join (a run of long-vowel marks after kana becomes "
                      "one); default kana,digits",
              .parse = ParseDashes,
              .format = FormatDashes,
              .make =
                  [](const PassRequest& r, const Profile&) {
                    return Line<DashUnification>(r.Values<std::uint8_t>());
                  },
              .cost = PassCost::Heavy}},
    {.id = ID_TAB_TO_SPACE,
     .prompt = "ﾀﾌﾞ停止位置までｽﾍﾟｰｽ挿入",
     .ask = AskTabToSpace,
     .pass = {.option = "--expand-tabs",
              .value = V::Optional,
              .value_name = "N",
              .help = "tabs to spaces with a tab stop every N columns (default 4)",
              .parse = ParseExpandTabs,
              .format = FormatExpandTabs,
              .make = [](const PassRequest& r,
                         const Profile&) { return Line<TabExpansion>(r.Values<int>()); },
              .cost = PassCost::Heavy}},
    {.id = ID_TAB_TO_COMMA,
     .prompt = "ﾀﾌﾞをｶﾝﾏに変換",
     .ask = AskConfirm<texts::kTabToComma, texts::kTabToCommaCaption>,
     .pass = {.option = "--tabs-to-commas",
              .help = "every tab becomes a comma",
              .parse = ParsePlain,
              .format = FormatPlain,
              .make =
                  [](const PassRequest&, const Profile&) {
                    return Block<TabCommaExchange>(TabCommaDirection::TabsToCommas);
                  },
              .variant = PassVariant::Block}},
    {.id = ID_COMMA_TO_TAB,
     .prompt = "ｶﾝﾏをﾀﾌﾞに変換",
     .ask = AskConfirm<texts::kCommaToTab, texts::kCommaToTabCaption>,
     .pass = {.option = "--commas-to-tabs",
              .help = "every comma becomes a tab",
              .parse = ParsePlain,
              .format = FormatPlain,
              .make =
                  [](const PassRequest&, const Profile&) {
                    return Block<TabCommaExchange>(TabCommaDirection::CommasToTabs);
                  },
              .variant = PassVariant::Block}},
    {.id = ID_RUN_RECIPE, .prompt = "ﾚｼﾋﾟの変換を順に実行", .handler = RunRecipe},
    {.id = ID_FILE_CIPHER,
     .prompt = "ﾌｧｲﾙの暗号化",
     .enable = E::Always,
     .handler = [](Context& c) { OnFileCipher(c.host, LoadKeyAddend(c.profile)); }},
    {.id = ID_DELETE_EMPTY_LINES,
     .prompt = "改行だけの行を削除",
     .ask = AskConfirm<texts::kDeleteEmptyLines, texts::kDeleteEmptyLinesCaption>,
     .pass = {.option = "--delete-empty-lines",
              .help = "delete lines of the line break alone",
              .parse = ParsePlain,
              .format = FormatPlain,
              .make = [](const PassRequest&, const Profile&) { return Line<EmptyLineDeletion>(); },
              .recount = Recount::ChunksWritten}},
    {.id = ID_DELETE_BLANK_LINES,
     .prompt = "改行･ｽﾍﾟｰｽだけの行を削除",
     .ask = AskConfirm<texts::kDeleteBlankLines, texts::kDeleteBlankLinesCaption>,
     .pass = {.option = "--delete-blank-lines",
              .help = "delete lines of spaces, tabs, backspaces and full-width spaces alone",
              .parse = ParsePlain,
              .format = FormatPlain,
              .make = [](const PassRequest&, const Profile&) { return Line<BlankLineDeletion>(); },
              .recount = Recount::ChunksWritten}},
    {.id = ID_DELETE_BY_LIST1, .prompt = "ﾘｽﾄﾎﾞｯｸｽ1で削除行指定", .ask = AskList<1>},
    {.id = ID_DELETE_BY_LIST2, .prompt = "ﾘｽﾄﾎﾞｯｸｽ2で削除行指定", .ask = AskList<2>},
    // The window deletes by a prefix through a list of one entry.
    {.pass = {.option = "--delete-prefix",
              .value = V::Required,
              .value_name = "TEXT",
              .help = "delete lines that begin with TEXT (a first ~ stands for a space)",
              .parse = ParseDeletePrefix,
              .format = FormatDeletePrefix,
              .make =
                  [](const PassRequest& r, const Profile&) {
                    return Line<ListLineDeletion>(std::vector<std::string>{r.Values<std::string>()},
                                                  /*delete_empty=*/false);
                  },
              .recount = Recount::ChunksWritten}},
    // The pass of both list commands.
    {.pass = {.option = "--delete-list",
              .value = V::Required,
              .value_name = "1|2",
              .help = "delete lines by the stored deletion list 1 or 2 and its stored empty-line "
                      "option",
              .parse = ParseList,
              .format = FormatList,
              .make = MakeDeleteList,
              .recount = Recount::ChunksWritten}},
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

template <typename T, typename Keep>
std::vector<std::reference_wrapper<const T>> Select(Keep keep) {
  std::vector<std::reference_wrapper<const T>> selected;
  for (const CommandInfo& info : kCommands)
    if (const T* item = keep(info)) selected.emplace_back(*item);
  return selected;
}

}  // namespace

// The list of applied passes starts afresh once an Open has loaded a new file, even when tidying
// up after that fails; an Open that fails before leaves the file it had, and so its list.
void OpenAfresh(CommandContext& c, const std::function<void()>& open) {
  const std::uint64_t opens = c.files.m_nOpens;
  struct Restart {
    CommandContext& c;
    std::uint64_t opens;
    ~Restart() {
      if (c.files.m_nOpens != opens) c.applied.clear();
    }
  } restart{c, opens};
  open();
}

const std::vector<std::reference_wrapper<const CommandInfo>>& Commands() {
  static const auto commands =
      Select<CommandInfo>([](const CommandInfo& info) { return info.id != 0 ? &info : nullptr; });
  return commands;
}

const std::vector<std::reference_wrapper<const PassInfo>>& Passes() {
  static const auto passes = Select<PassInfo>(
      [](const CommandInfo& info) { return info.pass.option.empty() ? nullptr : &info.pass; });
  return passes;
}

const CommandInfo* FindCommand(int id) {
  for (const CommandInfo& info : Commands())
    if (info.id == id) return &info;
  return nullptr;
}

const PassInfo* FindPass(std::string_view option) {
  for (const PassInfo& pass : Passes())
    if (pass.option == option) return &pass;
  return nullptr;
}

std::size_t UsefulWorkers(std::span<const PassRequest> passes) {
  std::size_t workers = 2;
  for (const PassRequest& request : passes)
    workers += request.pass->cost == PassCost::Heavy ? 2 : 1;
  return workers;
}

std::string FormatPass(const PassRequest& request, TextConverter from_sjis) {
  std::string text(request.pass->option);
  if (const std::optional<std::string> value = request.pass->format(request, from_sjis))
    text.append(1, '=').append(*value);
  return text;
}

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
  if (pass.count.read != nullptr) {
    std::int64_t count = 0;
    for (const PassTransform& t : transforms) count += pass.count.read(t);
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
      state.enabled = files.m_bLoaded;
      break;
    case EnableRule::Converted:
      state.enabled = files.m_bConverted;
      break;
  }
  switch (info.check) {
    case CheckRule::None:
      break;
    case CheckRule::ShowConverted:
      state.checked = files.m_bShowConverted;
      break;
    case CheckRule::ShowSource:
      state.checked = !files.m_bShowConverted;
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
