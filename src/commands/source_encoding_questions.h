#pragma once

// What Open and Save As ask about a source in another encoding than Shift-JIS, and how a
// conversion that cannot be done is told.

#include <optional>
#include <string>

#include "app/host.h"
#include "encoding/text_encoding.h"
#include "workfiles/source_encoding.h"

namespace kuvane {

// What Open asks about a source at `path` that is recognised as another encoding than
// Shift-JIS: the encoding to read it as (converted, or Shift-JIS anyway); nullopt when the user
// cancels. A Shift-JIS file, or one that cannot be read at a position (a pipe) or at all, asks
// nothing: the copy that follows reports what is wrong with it.
std::optional<encoding::TextEncoding> AskSourceEncoding(Host& host, const std::string& path);

// What Save As asks about a result whose source was converted from `source`: the encoding to
// write (the source's own, or Shift-JIS); nullopt when the user cancels.
std::optional<encoding::TextEncoding> AskSaveEncoding(Host& host, encoding::TextEncoding source);

// Tells the user what stopped a conversion: the places and characters, up to
// kListedProblems of them, and how many more. `stopped` says what did not happen.
void ShowTranscodeFailure(Host& host, const TranscodeFailure& failure, const char* stopped);

}  // namespace kuvane
