#pragma once

// Open, Save and Save As, and the removal of the work files at shut-down.

#include <memory>
#include <string>

#include "app/host.h"
#include "workfiles/work_file_claim.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

// "ﾛｸﾞﾌｧｲﾙ(*.LOG)|*.LOG;*.TXT|..." the filter list of Open and Save As.
extern const char kSourceFileFilter[];

// Each throws FileError when a file fails; RunCommand reports it. Open loads the new file into
// work files of its own and only then lets the earlier file go, so a failed Open leaves that
// file loaded as it was. Save fails when the source is no longer the file Open read.
void OnFileOpen(Host& host, WorkFileSet& files);
void OnFileSave(Host& host, WorkFileSet& files);
void OnFileSaveAs(Host& host, WorkFileSet& files);
// Open of a file chosen elsewhere (the command line, a drop, the recent files): the same
// question about unsaved work, then the same copy.
void OnFileOpenPath(Host& host, WorkFileSet& files, const FileChoice& choice);
// Save without its question, for a caller that has asked already. Returns false, with the
// reason shown, when the result cannot be written in the source's encoding; the source is
// then left as it was.
bool SaveOverSource(Host& host, WorkFileSet& files);

// The claim of a pair of work files in `directory` for Open, as WorkFileClaim::Take makes it:
// a leftover file at one of the pair's names is named to the user, who is asked whether it may
// be removed, and a directory whose pairs are all held is told with a stop icon. Nullptr when
// there is no claim.
std::shared_ptr<WorkFileClaim> ClaimWorkFiles(Host& host, const std::string& directory);

// Deletes every work file the set's window created that is still there. A file that is
// already gone is no error; any other failure is reported with "アプリケーション内部エラー。".
// Never throws, so the settings are written after it all the same.
void RemoveWorkFiles(Host& host, const WorkFileSet& files);

}  // namespace kuvane
