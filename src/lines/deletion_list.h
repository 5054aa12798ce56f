#pragma once

// The two deletion lists live only in the profile: a section ("DEL_LIST" or "DEL_LIST2") with
// "COUNT" and the entries "STRING0" .. "STRING<COUNT-1>", Shift-JIS text. Keys beyond COUNT may
// remain from a longer list; they are never read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"

namespace kuvane {

// The edit box of the list dialog holds at most this many bytes.
inline constexpr std::size_t kMaxEntryBytes = 80;

// Why a text cannot be an entry of a list. The list dialog and kuvane-batch's prefix option
// both refuse by these rules, in this order of precedence.
enum class EntryRefusal {
  Empty,           // a list entry of nothing would match every line
  LeadingSpace,    // a leading space is written as ~, which the pass reads as one
  LeadingControl,  // a control byte first cannot be typed
  TooLong,         // longer than kMaxEntryBytes
};
std::optional<EntryRefusal> CheckDeletionEntry(std::string_view entry);

// The entries in stored order; a key below COUNT that is missing reads as "".
std::vector<std::string> ReadDeletionList(const PrivateProfile& profile, std::string_view section);
// Stores COUNT and then STRING0 .. STRING<COUNT-1>.
void StoreDeletionList(PrivateProfile& profile, std::string_view section,
                       const std::vector<std::string>& entries);

}  // namespace kuvane
