#include "commands/inspect_command.h"

#include <string>

#include "workfiles/source_encoding.h"

namespace kuvane {

namespace {

constexpr char kCaption[] = "ファイルの診断";

std::string Count(std::int64_t n) { return std::to_string(n); }

}  // namespace

std::vector<ReportRow> InspectionRows(const encoding::InspectionReport& r) {
  std::string places;
  for (const encoding::TextPlace& at : r.invalid_at) {
    if (!places.empty()) places += ", ";
    places += std::to_string(at.line) + ":" + std::to_string(at.column);
  }
  if (places.empty()) places = "なし";
  const encoding::LineEndCounts& ends = r.line_ends;
  return {
      {"文字コード", std::string(encoding::EncodingDisplayName(r.encoding))},
      {"改行 CR LF", Count(ends.crlf)},
      {"改行 LF", Count(ends.lf)},
      {"単独の CR", Count(ends.cr)},
      {"改行の混在", ends.mixed() ? "あり" : "なし"},
      {"Ctrl-Z の位置", r.ctrl_z ? Count(*r.ctrl_z) : "なし"},
      {"NUL バイト", Count(r.nul)},
      {"不正なバイト", Count(r.invalid)},
      {"不正なバイトの位置 (行:桁)", places},
      {"半角カタカナ", Count(r.halfwidth_kana)},
      {"全角英数字", Count(r.fullwidth_alnum)},
      {"全角スペース", Count(r.fullwidth_space)},
      {"NEC 特殊文字 (8740-879C)", Count(r.nec_special)},
      {"NEC 選定 IBM 拡張文字 (ED40-EEFC)", Count(r.nec_selected_ibm)},
      {"IBM 拡張文字 (FA40-FC4B)", Count(r.ibm_extension)},
      {"外字 (F040-F9FC)", Count(r.user_defined)},
      {"2 バイト目が 5C の文字", Count(r.trail_5c)},
      {"318 バイトを超える行", Count(r.long_lines)},
      {"タブ", Count(r.tabs)},
  };
}

void OnFileInspect(Host& host, const WorkFileSet& files) {
  std::vector<ReportRow> rows;
  {
    WaitCursor wait(host);
    rows = InspectionRows(encoding::InspectFile(files.source_path));
  }
  host.ShowReport(kCaption, files.source_title, rows);
}

}  // namespace kuvane
