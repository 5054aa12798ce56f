// ファイルの診断 as the window runs it: the report of the open source file, as a table.

#include "commands/inspect_command.h"

#include <gtest/gtest.h>

#include <string>

#include "app/command.h"
#include "commands/file_commands.h"
#include "encoding_samples.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;
using testing::TempDir;

// Takes the first row with that item. A missing row fails the test without ending it, so the
// remaining values are still checked.
std::string Value(const ScriptedHost::ReportRecord& report, std::string_view item) {
  for (const ReportRow& row : report.rows)
    if (row.item == item) return row.value;
  ADD_FAILURE() << "no row " << item;
  return {};
}

TEST(FileInspect, ShowsTheOpenSourceFileAsATable) {
  TempDir dir;
  ScriptedHost host;
  WorkFileSet files;
  ConversionSettings settings;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  EXPECT_FALSE(StateOf(*FindCommand(ID_FILE_INSPECT), files, true, true).enabled);

  // Half-width kana, ①, a NEC-selected IBM character, a trail byte 0x5C, a lone lead byte.
  const std::string path = dir.Write("s.txt", "ab\t\xB1\r\n\x87\x40\xED\x40\x83\x5C\nx\x82\x1A");
  host.ChooseFile(FileChoice{path, "s.txt"});
  OnFileOpen(host, files);
  ASSERT_TRUE(files.loaded);
  EXPECT_TRUE(StateOf(*FindCommand(ID_FILE_INSPECT), files, true, true).enabled);
  host.calls.clear();
  testing::RunWindowCommand(ID_FILE_INSPECT, host, files, settings, profile);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"wait+", "wait-", "report"}));
  ASSERT_EQ(host.reports.size(), 1u);
  const ScriptedHost::ReportRecord& r = host.reports[0];
  EXPECT_EQ(r.caption, "ファイルの診断");
  EXPECT_EQ(r.heading, "s.txt");
  EXPECT_EQ(r.rows, InspectionRows(encoding::InspectFile(path)));
  EXPECT_EQ(Value(r, "文字コード"), "Shift-JIS");
  EXPECT_EQ(Value(r, "改行 CR LF"), "1");
  EXPECT_EQ(Value(r, "改行 LF"), "1");
  EXPECT_EQ(Value(r, "改行の混在"), "あり");
  EXPECT_EQ(Value(r, "Ctrl-Z の位置"), "15");
  EXPECT_EQ(Value(r, "不正なバイト"), "1");
  EXPECT_EQ(Value(r, "不正なバイトの位置 (行:桁)"), "3:2");
  EXPECT_EQ(Value(r, "半角カタカナ"), "1");
  EXPECT_EQ(Value(r, "NEC 特殊文字 (8740-879C)"), "1");
  EXPECT_EQ(Value(r, "NEC 選定 IBM 拡張文字 (ED40-EEFC)"), "1");
  EXPECT_EQ(Value(r, "2 バイト目が 5C の文字"), "1");
  EXPECT_EQ(Value(r, "タブ"), "1");

  // A source in another encoding is named as such; one that is gone is a failed command.
  const std::string euc = dir.Write("e.txt", encoding::testing::Iconv("日本語です\n", "EUC-JP"));
  host.ChooseFile(FileChoice{euc, "e.txt"}).Answer(Reply::Yes);
  OnFileOpen(host, files);
  testing::RunWindowCommand(ID_FILE_INSPECT, host, files, settings, profile);
  EXPECT_EQ(Value(host.reports.back(), "文字コード"), "EUC-JP");
  std::filesystem::remove(euc);
  EXPECT_FALSE(RunCommand(
      host, [&] { testing::RunWindowCommand(ID_FILE_INSPECT, host, files, settings, profile); }));
  EXPECT_EQ(host.messages.back().text, "コマンドは失敗しました。");
  EXPECT_EQ(host.wait_depth, 0);
}

}  // namespace
}  // namespace kuvane
