#pragma once

// The names --backup keeps originals under, and which names of a tree are such backups. A
// backup never takes the place of an existing file: when FILE followed by the suffix is taken,
// the original goes to the next free FILE.~N~.

#include <set>
#include <string>
#include <string_view>

namespace kuvane::batch {

// Whether `name` ends in ".~N~", N a number from 1 on: a numbered backup.
bool IsNumberedBackup(std::string_view name);

// Whether `name`, an entry of a directory whose entries are `siblings`, is a backup a run made
// there: a numbered one, or with `suffix` (when not empty) a name ending in it whose name
// without it is among `siblings` too.
bool IsBackupName(std::string_view name, const std::set<std::string, std::less<>>& siblings,
                  std::string_view suffix);

// Keeps the original of the file at `path` (a link followed) beside it as `path` + `suffix`,
// or the next free `path`.~N~ when that name is taken: a second name for the same file where
// the file system allows, else a copy with the original's permission bits. No existing file is
// ever replaced, and no name is checked before it is taken. Returns the name kept under.
// Throws FileError.
std::string KeepBackup(const std::string& path, const std::string& suffix);
// The same for the entry `name` of the directory `dir`, reached without following a link, its
// backup made in that directory; `shown` names it in failures. Returns the backup's name there.
std::string KeepBackupAt(int dir, const std::string& name, const std::string& shown,
                         const std::string& suffix);

}  // namespace kuvane::batch
