#include "commands/file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "app/command.h"
#include "app/texts.h"
#include "commands/file_texts.h"
#include "commands/source_encoding_questions.h"
#include "encoding/repertoire.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "workfiles/binary_input.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk_reader.h"
#include "workfiles/file_piece_io.h"
#include "workfiles/piece_pipeline.h"
#include "workfiles/viewer_index.h"

namespace kuvane {

const char kSourceFileFilter[] =
    "ﾛｸﾞﾌｧｲﾙ(*.LOG)|*.LOG;*.TXT|文章ﾌｧｲﾙ(*.DOC)|*.DOC;*.TXT|C++ﾌｧｲﾙ(*.cpp *.h)|*.cpp;*.h|"
    "Cﾌｧｲﾙ(*.c *.h)|*.c;*.h|全部(*.*)|*.*||";

namespace {

bool SameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A work file, of this window or of another, is no source: its copy would stand beside it under
// another work-file name, and the window that owns it may rewrite it at any moment. Such a file
// is refused before anything changes, by its name or through a link to it.
void RefuseWorkFileAsSource(const FileChoice& choice, const std::string& directory,
                            const WorkFileSet& files) {
  bool refused = IsWorkFileName(choice.title);
  struct stat source {};
  if (!refused && ::stat(choice.path.c_str(), &source) == 0) {
    for (int n = 1; !refused && n <= 2 * kWorkFilePairs; ++n)
      refused = SameFile(source, directory + "___WORK" + std::to_string(n) + ".TMP");
    // This window's own work files are the ones its claim holds open, wherever their names lead.
    if (files.claim) {
      for (const std::string* work : {&files.current_work, &files.other_work}) {
        struct stat held {};
        const int fd = files.claim->Descriptor(*work);
        refused = refused || (fd >= 0 && ::fstat(fd, &held) == 0 && held.st_dev == source.st_dev &&
                              held.st_ino == source.st_ino);
      }
    }
  }
  if (refused) throw FileError(choice.path, "a work file cannot be opened as the source", EINVAL);
}

// Save writes over the source only while it is the file that Open read: another program that
// wrote, replaced or truncated it since keeps what it wrote. A source that is gone holds nothing
// to lose.
void RefuseChangedSource(const std::string& path, const FileIdentity& opened) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    ThrowFileError(path, "look up");
  }
  if (IdentityOf(info) != opened)
    throw FileError(path, "changed by another program since it was opened", EBUSY);
}

// Copies the current result over `target` through a temporary file, so that the target is
// either the old file or the whole new one, with the source's line ends and in `encoding`. With
// `unchanged`, the target must still be that file when the copy is complete.
void CopyCurrentResultTo(Host& host, const WorkFileSet& files, const std::string& target,
                         const FileIdentity* unchanged, encoding::TextEncoding encoding) {
  WaitCursor wait(host);
  // The work file has CR LF; read as text, its line ends become line feeds.
  const bool lf = files.line_ends == LineEndStyle::Lf;
  // Through the descriptor the work file was created with: whatever stands at its name now is
  // never read into the source.
  FileReader input(FileToReadOf(files, files.current_work), lf ? Mode::Text : Mode::Binary);
  FileWriter output(target, Mode::Binary, Create::ReplaceAtomically);
  if (encoding == encoding::kShiftJis)
    Pump(input, output);
  else
    WriteInEncoding(input, encoding, files.save_transcode, output, target);
  if (unchanged != nullptr) RefuseChangedSource(target, *unchanged);
  output.Commit();
}

// After a file has been written, a later Save compares with what was written.
void Stamp(const std::string& path, FileIdentity& stamp) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) stamp = IdentityOf(info);
}

// Copies the source, read as `from`, into the first work file of `next` and counts its chunks.
// The source must be a regular file (a pipe or a device would never end) that does not change
// while it is read. Returns the two-way characters a Unicode source held in both forms.
std::uint8_t CopySource(Host& host, WorkFileSet& next, encoding::TextEncoding from) {
  const std::string& path = next.source_path;
  // O_NONBLOCK: opening a pipe that no one writes must not wait.
  const FileDescriptor file = OpenFile(path, O_RDONLY | O_NONBLOCK, "open");
  struct stat before {};
  if (::fstat(file.get(), &before) != 0) ThrowFileError(path, "look up");
  if (!S_ISREG(before.st_mode)) throw FileError(path, "open: not a regular file", EINVAL);
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  ShiftJisText text(file.get(), path, from);
  FileReader& source = text.reader();
  DropChunkIndex(next.current_work);
  const FileDescriptor created = CreateWorkFile(next, next.current_work);
  FileWriter work(created.get(), next.current_work, Mode::Text);
  // The text copied in pieces on several cores and counted, and where each chunk starts in the
  // work file noted for the viewer, and in the source when the viewer shows its own bytes.
  PieceIo io = FilePieceIo(source, work);
  io.index_chunks = true;
  const bool converted = from != encoding::kShiftJis;
  io.index_source = !converted;
  if (!converted) io.size_hint = static_cast<std::uint64_t>(before.st_size);
  io.progress = [&host, &before](std::uint64_t done) {
    return host.ShowPassProgress(done, static_cast<std::uint64_t>(before.st_size));
  };
  const PieceSettings settings = DefaultPieceSettings();
  PieceCounts counts =
      RunPieces(io, std::vector<StageChain>(settings.workers), settings.piece_bytes);
  work.Commit();
  next.source_lines = counts.chunks;
  next.line_ends = text.line_ends().value_or(counts.line_ends());
  next.source_encoding = from;
  next.save_transcode = encoding::KeepSourceForms(text.report(), {});
  struct stat after {};
  if (::fstat(file.get(), &after) != 0) ThrowFileError(path, "look up");
  if (IdentityOf(after) != IdentityOf(before))
    throw FileError(path, "changed by another program while it was read", EBUSY);
  next.source_stamp = IdentityOf(after);
  StoreChunkIndex(FileToReadOf(next, next.current_work), std::move(counts.marks));
  if (converted) {
    DropChunkIndex(path);
  } else {
    StoreChunkIndex(path, std::move(counts.source_marks));
  }
  return encoding::MixedForms(text.report());
}

// Names each two-way character the source held in both forms, and the one form Save writes.
void ShowBothForms(Host& host, std::uint8_t mixed) {
  std::string text = texts::kBothForms;
  for (std::size_t i = 0; i < std::size(encoding::kTwoWayPairs); ++i) {
    if ((mixed & (1u << i)) == 0) continue;
    const encoding::TwoWayPair& pair = encoding::kTwoWayPairs[i];
    // Appended piece by piece: g++ 12 at -O3 takes a chain of temporaries here for an overlap.
    text.append("\n").append(CharacterText(pair.jis)).append(" / ");
    text.append(CharacterText(pair.cp932)).append("\n").append(texts::kBothFormsKept);
    text.append(CharacterText(pair.cp932)).append("\n");
  }
  host.ShowMessage(text, texts::kEncodingCaption, Buttons::Ok, Icon::None);
}

}  // namespace

namespace {

// Unsaved work is given up only when the user says so; the question defaults to keeping it.
bool MayDiscardConverted(Host& host, WorkFileSet& files) {
  if (!files.saved && files.converted) {
    host.Beep();
    if (host.ShowMessage(texts::kDiscardConverted, texts::kDiscardConvertedCaption,
                         Buttons::YesNoDefaultNo, Icon::None) != Reply::Yes)
      return false;
    files.converted = false;
    files.saved = false;
    // The discarded result's predecessor is never read again: the next pass writes that name
    // anew, and nothing else looks at it.
    if (files.claim) files.claim->Remove(files.other_work);
  }
  return true;
}

void LoadSource(Host& host, WorkFileSet& files, const FileChoice& choice);

}  // namespace

void OnFileOpen(Host& host, WorkFileSet& files) {
  if (!MayDiscardConverted(host, files)) return;
  const std::optional<FileChoice> choice = host.ChooseFileToOpen(kSourceFileFilter);
  if (!choice) return;
  LoadSource(host, files, *choice);
}

void OnFileOpenPath(Host& host, WorkFileSet& files, const FileChoice& choice) {
  if (!MayDiscardConverted(host, files)) return;
  LoadSource(host, files, choice);
}

namespace {

// Text mode would cut a binary file at its first Ctrl-Z and the viewer show it as noise, so
// the user says whether it is text all the same; the question defaults to not opening it. A
// file that cannot be opened or is no regular file asks nothing: the copy that follows
// reports what is wrong with it.
bool MayOpenAsText(Host& host, const FileChoice& choice) {
  // O_NONBLOCK: opening a pipe that no one writes must not wait.
  const int fd = ::open(choice.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  const FileDescriptor file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
  if (!LooksBinary(file.get(), choice.path)) return true;
  const std::string text = choice.title + texts::kBinaryFileQuestion;
  return host.ShowMessage(text, texts::kBinaryFileCaption, Buttons::YesNoDefaultNo, Icon::None) ==
         Reply::Yes;
}

void LoadSource(Host& host, WorkFileSet& files, const FileChoice& choice) {
  const std::size_t title_at =
      choice.path.size() >= choice.title.size() ? choice.path.size() - choice.title.size() : 0;
  const std::string directory = choice.path.substr(0, title_at);
  RefuseWorkFileAsSource(choice, directory, files);
  if (!MayOpenAsText(host, choice)) return;
  const std::optional<encoding::TextEncoding> from = AskSourceEncoding(host, choice.path);
  if (!from) return;

  // The new file is loaded into a set of its own, so that a failure anywhere leaves the
  // previous file loaded as it was, and its partial work file goes with the claim.
  std::shared_ptr<WorkFileClaim> claim = ClaimWorkFiles(host, directory);
  if (!claim) return;
  WorkFileSet next = files;
  ++next.opens;
  next.converted_top = 0;
  next.source_top = 0;
  next.converted_lines = 0;
  next.source_lines = 0;
  next.converted = false;
  next.loaded = true;
  next.saved = false;

  next.source_path = choice.path;
  next.source_title = choice.title;
  next.directory = directory;
  next.current_work = claim->first();
  next.other_work = claim->second();
  next.caption = std::string(texts::kCaptionPrefix) + next.source_title;
  next.claim = std::move(claim);

  WaitCursor wait(host);
  std::uint8_t mixed = 0;
  try {
    mixed = CopySource(host, next, *from);
  } catch (const TranscodeFailure& failure) {
    ShowTranscodeFailure(host, failure, texts::kCannotOpen);
    return;
  } catch (const PiecesStopped&) {
    // Stopped: the file before stays loaded, and the partial copy goes with the new claim.
    return;
  }
  if (mixed != 0) ShowBothForms(host, mixed);
  next.save = SaveTarget{next.source_path, next.source_title, next.source_stamp, *from};
  host.SetCaption(next.caption);
  host.SetStatusPane(1, "Bottom Line=" + std::to_string(next.source_lines));
  next.converted_lines = next.source_lines;
  // The earlier file's work files are no longer current: they go now, not at shut-down.
  const std::shared_ptr<WorkFileClaim> previous = std::move(files.claim);
  files = std::move(next);
  if (previous) previous->RemoveAll();
  host.RequestRepaint(true);
}

}  // namespace

void OnFileSave(Host& host, WorkFileSet& files) {
  const std::string text = texts::kOverwriteSource + files.save.path;
  if (host.ShowMessage(text, texts::kOverwriteSourceCaption, Buttons::YesNo, Icon::None) !=
      Reply::Yes)
    return;
  SaveOverSource(host, files);
}

bool SaveOverSource(Host& host, WorkFileSet& files) {
  SaveTarget& target = files.save;
  try {
    CopyCurrentResultTo(host, files, target.path, &target.stamp, target.encoding);
  } catch (const TranscodeFailure& failure) {
    ShowTranscodeFailure(host, failure, texts::kCannotSave);
    return false;
  }
  Stamp(target.path, target.stamp);
  if (target.path == files.source_path) Stamp(files.source_path, files.source_stamp);
  files.saved = true;
  return true;
}

namespace {

// A work file's name is refused: the window removes its work files at closing, and another
// window may claim the name. An existing file is replaced only when the user says so.
bool MaySaveAs(Host& host, const FileChoice& choice) {
  if (IsWorkFileName(choice.title)) {
    host.ShowMessage(choice.title + texts::kWorkFileNameRefused, texts::kSaveAsCaption, Buttons::Ok,
                     Icon::Exclamation);
    return false;
  }
  struct stat existing {};
  if (::lstat(choice.path.c_str(), &existing) != 0) return true;
  return host.ShowMessage(choice.title + texts::kReplaceExisting, texts::kSaveAsCaption,
                          Buttons::ReplaceCancel, Icon::Exclamation) == Reply::Replace;
}

}  // namespace

void OnFileSaveAs(Host& host, WorkFileSet& files) {
  const std::optional<FileChoice> choice = host.ChooseFileToSave(kSourceFileFilter);
  if (!choice || !MaySaveAs(host, *choice)) return;
  std::optional<encoding::TextEncoding> encoding = encoding::kShiftJis;
  if (files.source_encoding != encoding::kShiftJis) {
    encoding = AskSaveEncoding(host, files.source_encoding);
    if (!encoding) return;
  }
  struct stat target {};
  const bool is_source = ::stat(choice->path.c_str(), &target) == 0 &&
                         target.st_dev == files.source_stamp.device &&
                         target.st_ino == files.source_stamp.inode;
  try {
    CopyCurrentResultTo(host, files, choice->path, nullptr, *encoding);
  } catch (const TranscodeFailure& failure) {
    ShowTranscodeFailure(host, failure, texts::kCannotSave);
    return;
  }
  if (is_source) {
    Stamp(files.source_path, files.source_stamp);
    files.source_encoding = *encoding;  // what the source now holds
  }
  // Save writes what Save As wrote from now on, and the caption names it.
  files.save = SaveTarget{choice->path, choice->title, {}, *encoding};
  Stamp(files.save.path, files.save.stamp);
  files.caption = std::string(texts::kCaptionPrefix) + choice->title;
  host.SetCaption(files.caption);
  files.saved = true;
}

std::shared_ptr<WorkFileClaim> ClaimWorkFiles(Host& host, const std::string& directory) {
  ClaimQuestions questions;
  questions.may_remove_leftover = [&host](const std::string& path) {
    const std::string text =
        std::string(texts::kWorkFileInTheWay) + path + texts::kWorkFileInTheWayQuestion;
    return host.ShowMessage(text, texts::kWorkFileCaption, Buttons::YesNo, Icon::Exclamation) ==
           Reply::Yes;
  };
  questions.all_in_use = [&host] {
    host.ShowMessage(texts::kWorkFilesAllInUse, texts::kWorkFileCaption, Buttons::Ok, Icon::Stop);
  };
  return WorkFileClaim::Take(directory, questions);
}

void RemoveWorkFiles(Host& host, const WorkFileSet& files) {
  if (!files.claim || files.claim->RemoveAll() == 0) return;
  try {
    ReportFailure(host, texts::kInternalError);
  } catch (...) {
    // Shut-down goes on to write the settings whatever the message box did.
  }
}

}  // namespace kuvane
