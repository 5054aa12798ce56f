#include "workfiles/file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/command.h"
#include "app/texts.h"
#include "platform/failure.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk.h"
#include "workfiles/piece_pipeline.h"
#include "workfiles/texts.h"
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

// Copying a work file onto itself would truncate it before it is read, and the first pass would
// overwrite it: such a file is refused before anything changes.
void RefuseWorkFileAsSource(const FileChoice& choice, const std::string& directory) {
  const std::string work1 = directory + kWorkFile1;
  const std::string work2 = directory + kWorkFile2;
  bool refused = choice.title == kWorkFile1 || choice.title == kWorkFile2;
  struct stat source {};
  if (!refused && ::stat(choice.path.c_str(), &source) == 0)
    refused = SameFile(source, work1) || SameFile(source, work2);
  if (refused) throw FileError(choice.path, "a work file cannot be opened as the source", EINVAL);
}

// Copies the current result over `target` through a temporary file, so that the target is
// either the old file or the whole new one.
void CopyCurrentResultTo(Host& host, const WorkFileSet& files, const std::string& target) {
  WaitCursor wait(host);
  FileReader input(files.m_strCurrentWork, Mode::Binary);
  FileWriter output(target, Mode::Binary, Create::ReplaceAtomically);
  Pump(input, output);
  output.Commit();
}

}  // namespace

void OnFileOpen(Host& host, WorkFileSet& files) {
  if (!files.m_bSaved && files.m_bConverted) {
    host.Beep();
    if (host.ShowMessage(texts::kDiscardConverted, texts::kDiscardConvertedCaption, Buttons::YesNo,
                         Icon::None) != Reply::Yes)
      return;
    files.m_bConverted = false;
    files.m_bSaved = false;
  }
  const std::optional<FileChoice> choice = host.ChooseFileToOpen(kSourceFileFilter);
  if (!choice) return;
  const std::size_t title_at =
      choice->path.size() >= choice->title.size() ? choice->path.size() - choice->title.size() : 0;
  const std::string directory = choice->path.substr(0, title_at);
  RefuseWorkFileAsSource(*choice, directory);

  files.m_nConvertedTop = 0;
  files.m_nSourceTop = 0;
  files.m_nConvertedLines = 0;
  files.m_nSourceLines = 0;
  files.m_bConverted = false;
  files.m_bLoaded = true;
  files.m_bSaved = false;

  files.m_strSourcePath = choice->path;
  files.m_strSourceTitle = choice->title;
  files.m_strDirectory = directory;
  files.m_strCurrentWork = directory + kWorkFile1;
  files.m_strOtherWork = directory + kWorkFile2;
  files.m_strCaption = std::string(texts::kCaptionPrefix) + files.m_strSourceTitle;
  host.SetCaption(files.m_strCaption);

  {
    WaitCursor wait(host);
    FileReader source(files.m_strSourcePath, Mode::Text);
    DropChunkIndex(files.m_strCurrentWork);
    FileWriter work(files.m_strCurrentWork, Mode::Text, Create::TruncateNoFollow);
    // The text copied in pieces on every core, counted, and where each chunk starts in the
    // source and in the work file noted for the viewer.
    PieceIo io = FilePieceIo(source, work);
    io.index_chunks = true;
    io.index_source = true;
    const PieceSettings settings = DefaultPieceSettings();
    PieceCounts counts =
        RunPieces(io, std::vector<StageChain>(settings.workers), settings.piece_bytes);
    work.Commit();
    files.m_nSourceLines = counts.chunks;
    StoreChunkIndex(files.m_strCurrentWork, std::move(counts.marks));
    StoreChunkIndex(files.m_strSourcePath, std::move(counts.source_marks));
    host.SetStatusPane(1, "Bottom Line=" + std::to_string(files.m_nSourceLines));
    files.m_nConvertedLines = files.m_nSourceLines;
    host.RequestRepaint(true);
  }
}

void OnFileSave(Host& host, WorkFileSet& files) {
  if (host.ShowMessage(texts::kOverwriteSource, texts::kOverwriteSourceCaption, Buttons::YesNo,
                       Icon::None) != Reply::Yes)
    return;
  CopyCurrentResultTo(host, files, files.m_strSourcePath);
  files.m_bSaved = true;
}

void OnFileSaveAs(Host& host, WorkFileSet& files) {
  const std::optional<FileChoice> choice = host.ChooseFileToSave(kSourceFileFilter);
  if (!choice) return;
  CopyCurrentResultTo(host, files, choice->path);
  files.m_bSaved = true;
}

void RemoveWorkFiles(Host& host, const WorkFileSet& files) {
  bool failed = false;
  const auto remove = [&](const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) failed = true;
  };
  if (files.m_bLoaded) remove(files.m_strCurrentWork);
  if (files.m_bConverted || files.m_bSaved) remove(files.m_strOtherWork);
  if (!failed) return;
  try {
    ReportFailure(host, texts::kInternalError);
  } catch (...) {
    // Shut-down goes on to write the settings whatever the message box did.
  }
}

}  // namespace kuvane
