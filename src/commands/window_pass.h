#pragma once

// How the window runs a conversion once its question has been answered Yes: under the wait
// cursor the previous result (the current work file) is read through the pass into the other
// work file, created new through the set's claim, and the lines are counted as `recount` says;
// once the whole result is written the work files exchange roles, the result is marked converted
// and unsaved and the view repainted.

#include <span>

#include "app/host.h"
#include "pass/transform.h"
#include "workfiles/piece_io.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

// One entry of `workers` for each worker that takes pieces of the file at the same time, its
// transform its own: the result is the same as one transform's. Either every entry holds a line
// transform (text mode, recounted as `recount` says) or every one a block transform (binary
// mode, never recounted). Throws FileError; a failure, or a stop the host asks for (which is no
// failure), removes what the pass wrote and leaves the previous result current and its line
// count.
void RunWindowPass(Host& host, WorkFileSet& files, std::span<const ChainStage> workers,
                   Recount recount);

}  // namespace kuvane
