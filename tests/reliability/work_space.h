#pragma once

// A source file opened as the window opens it, in a directory of the test's own, with a scripted
// user; and every conversion command, so that a fault can be tried on each.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.h"
#include "app/settings.h"
#include "app/texts.h"
#include "commands/file_commands.h"
#include "platform/profile.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"
#include "workfiles/work_file_set.h"

namespace kuvane::testing {

struct WorkSpace {
  explicit WorkSpace(std::string directory) : dir(std::move(directory)) {}

  std::string dir;  // ends without '/'
  WorkFileSet files;
  ScriptedHost host;
  ConversionSettings settings;

  std::string Path(std::string_view name) const { return dir + "/" + std::string(name); }

  // Open as the user does it; returns RunCommand's verdict.
  bool Open(std::string_view name) {
    host.ChooseFile(FileChoice{Path(name), std::string(name)});
    return RunCommand(host, [&] { OnFileOpen(host, files); });
  }
  bool Save() {
    host.Answer(Reply::Yes);
    return RunCommand(host, [&] { OnFileSave(host, files); });
  }
  // A file already at `path` is replaced, as the user agrees to.
  bool SaveAs(const std::string& path, const std::string& title) {
    host.ChooseFile(FileChoice{path, title});
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
      host.Answer(Reply::Replace);
    return RunCommand(host, [&] { OnFileSaveAs(host, files); });
  }
  // The last message shown was the stop-icon failure box with `text`.
  bool LastMessageIs(const char* text) const {
    if (host.messages.empty()) return false;
    const MessageRecord& m = host.messages.back();
    return m.text == text && m.caption == texts::kAppTitle && m.icon == Icon::Stop &&
           m.buttons == Buttons::Ok;
  }
};

// A conversion command with the user's answers that make it run its pass.
struct PassCommand {
  const char* name;
  std::function<void(WorkSpace&, PrivateProfile&)> run;  // scripts the answer and runs it
};

inline std::vector<PassCommand> AllPassCommands() {
  using S = ScriptedHost;
  auto yes_then = [](int command) {
    return [command](WorkSpace& w, PrivateProfile& profile) {
      w.host.Answer(Reply::Yes);
      RunWindowCommand(command, w.host, w.files, w.settings, profile);
    };
  };
  return {
      {"width",
       [](WorkSpace& w, PrivateProfile& profile) {
         w.host.width_dialogs.push_back(S::Ok<WidthGroupOptions>([](WidthGroupOptions& v) {
           v = {1, 1, 1, 1, 1};
         }));
         RunWindowCommand(ID_CONVERT_WIDTH, w.host, w.files, w.settings, profile);
       }},
      {"symbol",
       [](WorkSpace& w, PrivateProfile& profile) {
         w.host.symbol_dialogs.push_back(
             S::Ok<SymbolGroupOptions>([](SymbolGroupOptions& v) { v.fill(1); }));
         RunWindowCommand(ID_CONVERT_SYMBOL, w.host, w.files, w.settings, profile);
       }},
      {"case",
       [](WorkSpace& w, PrivateProfile& profile) {
         w.host.case_dialogs.push_back(S::Ok<std::int16_t>([](std::int16_t& mode) { mode = 1; }));
         RunWindowCommand(ID_CONVERT_CASE, w.host, w.files, w.settings, profile);
       }},
      {"kana",
       [](WorkSpace& w, PrivateProfile& profile) {
         w.host.kana_dialogs.push_back(S::Ok<std::int16_t>([](std::int16_t& mode) { mode = 1; }));
         RunWindowCommand(ID_CONVERT_KANA, w.host, w.files, w.settings, profile);
       }},
      {"tab_to_space", yes_then(ID_TAB_TO_SPACE)},
      {"tab_to_comma", yes_then(ID_TAB_TO_COMMA)},
      {"comma_to_tab", yes_then(ID_COMMA_TO_TAB)},
      {"empty_lines", yes_then(ID_DELETE_EMPTY_LINES)},
      {"blank_lines", yes_then(ID_DELETE_BLANK_LINES)},
      {"deletion_list",
       [](WorkSpace& w, PrivateProfile& profile) {
         w.host.del_list_dialogs.push_back([](DelListDialogModel& model) {
           model.AddEntry("#", 0);
           model.TakeValues("", 1);
           return true;
         });
         RunWindowCommand(ID_DELETE_BY_LIST1, w.host, w.files, w.settings, profile);
       }},
  };
}

// A source of typical lines, `lines` of them: kana, kanji, ASCII, tabs, commas, blank lines,
// comment lines and now and then a line longer than a chunk.
inline std::string TypicalSource(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    switch (i % 6) {
      case 0:
        text += "\x82\xa0\x82\xa2 abc\tdef,123 \x83\x41\x83\x43 \xb1\xb2\xb3\r\n";  // あい アイ ｱｲｳ
        break;
      case 1:
        text += "\r\n";
        break;
      case 2:
        text += "# comment " + std::to_string(i) + "\r\n";
        break;
      case 3:
        text += "  \t\x81\x40\r\n";
        break;
      case 4:
        text += std::string(400, 'x') + "\r\n";
        break;
      default:
        text += "\x8a\xbf\x8e\x9a,\x82\xa9\x82\xc8\t(1)\r\n";  // 漢字 かな
    }
  }
  return text;
}

}  // namespace kuvane::testing
