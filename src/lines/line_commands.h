#pragma once

// The commands of the tab and line passes: each asks its question through the Host and runs its
// pass over the work files. Each throws FileError when a file fails; RunCommand reports it.

#include "app/host.h"
#include "platform/profile.h"
#include "app/settings.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

void OnTabToSpace(Host& host, WorkFileSet& files, const ConversionSettings& settings);
void OnTabToComma(Host& host, WorkFileSet& files);
void OnCommaToTab(Host& host, WorkFileSet& files);
// The tab-width dialog; the view is repainted however it ends, as its tab spacing follows
// TabWidth.
void OnTabWidth(Host& host, ConversionSettings& settings);

void OnDeleteEmptyLines(Host& host, WorkFileSet& files);
void OnDeleteBlankLines(Host& host, WorkFileSet& files);

// The list dialog edits the list in the profile; OK then deletes the lines that begin with one
// of its entries. The list's option value is stored in the profile however the dialog ends.
void OnDeleteByList1(Host& host, WorkFileSet& files, ConversionSettings& settings,
                     PrivateProfile& profile);
void OnDeleteByList2(Host& host, WorkFileSet& files, ConversionSettings& settings,
                     PrivateProfile& profile);

}  // namespace kuvane
