#pragma once

// The four character-conversion commands: each opens its dialog with the current settings
// preselected, stores the dialog's values only when it ends with OK, and then runs one line pass
// over the working copy. A cancelled dialog changes nothing. Each throws FileError when a work
// file fails; RunCommand reports it.

#include "app/host.h"
#include "app/settings.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

void OnWidthConvert(Host& host, WorkFileSet& files, ConversionSettings& settings);
void OnSymbolConvert(Host& host, WorkFileSet& files, ConversionSettings& settings);
// Recounts the converted lines, one per chunk read.
void OnCaseConvert(Host& host, WorkFileSet& files, ConversionSettings& settings);
void OnKanaConvert(Host& host, WorkFileSet& files, ConversionSettings& settings);

}  // namespace kuvane
