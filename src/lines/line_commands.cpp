#include "lines/line_commands.h"

#include "lines/deletion_list.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "lines/texts.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

namespace {

bool Confirm(Host& host, const char* text, const char* caption) {
  return host.ShowMessage(text, caption, Buttons::YesNo, Icon::None) == Reply::Yes;
}

void ExchangeTabsAndCommas(Host& host, WorkFileSet& files, TabCommaDirection direction,
                           const char* text, const char* caption) {
  if (!Confirm(host, text, caption)) return;
  TabCommaExchange exchange(direction);
  RunBlockPass(host, files, exchange);
}

void DeleteLines(Host& host, WorkFileSet& files, WholeLineDeletion& deletion, const char* text,
                 const char* caption) {
  if (!Confirm(host, text, caption)) return;
  RunLinePass(host, files, deletion, Recount::ChunksWritten);
}

void DeleteByList(Host& host, WorkFileSet& files, PrivateProfile& profile, const char* section,
                  std::int16_t& option) {
  DelListModel model(host, profile, section, option);
  const bool ok = host.RunDelListDialog(model);
  // The option is stored however the dialog ends, and even when the pass fails.
  auto store_option = [&] {
    option = model.DelNull();
    profile.WriteInt(section, profile_names::kDelNull, option);
  };
  if (ok) {
    try {
      ListLineDeletion deletion(ReadDeletionList(profile, section), model.DelNull() != 0);
      RunLinePass(host, files, deletion, Recount::ChunksWritten);
    } catch (...) {
      store_option();
      throw;
    }
  }
  store_option();
}

}  // namespace

void OnTabToSpace(Host& host, WorkFileSet& files, const ConversionSettings& settings) {
  if (!Confirm(host, texts::kTabToSpace, texts::kTabToSpaceCaption)) return;
  TabExpansion expansion(EffectiveTabWidth(settings.TabWidth));
  RunLinePass(host, files, expansion, Recount::None);
}

void OnTabToComma(Host& host, WorkFileSet& files) {
  ExchangeTabsAndCommas(host, files, TabCommaDirection::TabsToCommas, texts::kTabToComma,
                        texts::kTabToCommaCaption);
}

void OnCommaToTab(Host& host, WorkFileSet& files) {
  ExchangeTabsAndCommas(host, files, TabCommaDirection::CommasToTabs, texts::kCommaToTab,
                        texts::kCommaToTabCaption);
}

void OnTabWidth(Host& host, ConversionSettings& settings) {
  host.RunTabWidthDialog(settings.TabWidth);
  host.RequestRepaint(true);
}

void OnDeleteEmptyLines(Host& host, WorkFileSet& files) {
  EmptyLineDeletion deletion;
  DeleteLines(host, files, deletion, texts::kDeleteEmptyLines, texts::kDeleteEmptyLinesCaption);
}

void OnDeleteBlankLines(Host& host, WorkFileSet& files) {
  BlankLineDeletion deletion;
  DeleteLines(host, files, deletion, texts::kDeleteBlankLines, texts::kDeleteBlankLinesCaption);
}

void OnDeleteByList1(Host& host, WorkFileSet& files, ConversionSettings& settings,
                     PrivateProfile& profile) {
  DeleteByList(host, files, profile, profile_names::kDelList1, settings.DelNullOption1);
}

void OnDeleteByList2(Host& host, WorkFileSet& files, ConversionSettings& settings,
                     PrivateProfile& profile) {
  DeleteByList(host, files, profile, profile_names::kDelList2, settings.DelNullOption2);
}

}  // namespace kuvane
