#pragma once

// The questions of the tab and line commands, and the tab-width command. The passes they lead
// to are run by the command table. Each throws FileError when a file fails; RunCommand reports
// it.

#include <cstdint>

#include "app/host.h"
#include "app/settings.h"
#include "platform/profile.h"

namespace kuvane {

// A Yes/No question without an icon; only Yes proceeds.
bool Confirm(Host& host, const char* text, const char* caption);

// The tab-width dialog; the view is repainted however it ends, as its tab spacing follows
// TabWidth.
void OnTabWidth(Host& host, ConversionSettings& settings);

// The list dialog of the deletion list in `section`: it edits the list in the profile, and its
// option value is kept in `option` and stored in the profile however the dialog ends. True when
// it ended with OK, which deletes the lines that begin with one of the list's entries.
bool AskDeletionList(Host& host, PrivateProfile& profile, const char* section,
                     std::int16_t& option);

}  // namespace kuvane
