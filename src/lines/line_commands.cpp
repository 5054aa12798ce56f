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
  RunBlockPass(host, files, MakerOf<TabCommaExchange>(direction));
}

void DeleteLines(Host& host, WorkFileSet& files, const LineTransformMaker& deletion,
                 const char* text, const char* caption) {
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
      RunLinePass(
          host, files,
          MakerOf<ListLineDeletion>(ReadDeletionList(profile, section), model.DelNull() != 0),
          Recount::ChunksWritten);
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
  RunLinePass(host, files, MakerOf<TabExpansion>(EffectiveTabWidth(settings.TabWidth)),
              Recount::None);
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
  DeleteLines(host, files, MakerOf<EmptyLineDeletion>(), texts::kDeleteEmptyLines,
              texts::kDeleteEmptyLinesCaption);
}

void OnDeleteBlankLines(Host& host, WorkFileSet& files) {
  DeleteLines(host, files, MakerOf<BlankLineDeletion>(), texts::kDeleteBlankLines,
              texts::kDeleteBlankLinesCaption);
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
