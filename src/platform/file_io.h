#pragma once

// Low-level file access, written once for every part that touches a file: descriptors that close
// themselves, reads and writes that survive signals and short transfers, the atomic replacement
// of a file, and how a path is taken apart.
//
// Failures a caller cannot go on from throw FileError naming the file as the caller named it.
// The Try forms return the error number instead, for callers with a rule of their own (an error
// line that cannot be shown, the write-back of the cipher, a profile that may be missing).

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/process_guard.h"

namespace kuvane {

// An open descriptor, closed when it goes out of scope (a failure of that close is lost: use
// Close where it matters).
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Closes now and returns 0, or the error number of the close. The descriptor is gone either
  // way (Linux closes it even when close reports EINTR), so it is never closed twice.
  [[nodiscard]] int Close() noexcept;

 private:
  int fd_ = -1;
};

// Whether the regular files open at `a` and `b` (for reading) hold the same bytes; read from
// their starts, with no read at all when their sizes differ. Throws FileError(name, "read").
bool SameContents(int a, int b, const std::string& name);

// Opens `path` with the flags of open(2), O_CLOEXEC added, trying again when a signal interrupts
// the call. Throws FileError(path, action).
FileDescriptor OpenFile(const std::filesystem::path& path, int flags, const char* action,
                        mode_t mode = 0666);
// Opens `path` for reading as OpenFile does, and refuses anything but a regular file (a pipe, a
// device, a directory) with FileError(path, "not a regular file") before reading a byte of it:
// opening a pipe never waits for a writer. For commands that rewrite the file they read.
FileDescriptor OpenRegularFile(const std::filesystem::path& path, const char* action);
// OpenRegularFile for the entry `name` of the open directory `directory`, with no symbolic link
// followed at `name`: a link there is refused, whatever it names. `shown` names the file in
// failures.
FileDescriptor OpenRegularFileAt(int directory, const std::string& name, const std::string& shown,
                                 const char* action);
// Opens the directory `way` ("a/b", or empty for `top` itself) below the open directory `top`,
// making each one that is missing. No symbolic link is followed on the way, so what is opened
// lies inside `top`; a link or a file where a directory must be is refused, naming it. `shown`
// names `top` in failures. Throws FileError.
FileDescriptor MakeDirectoriesAt(int top, std::string_view way, const std::string& shown);
// A close-on-exec duplicate of an open descriptor (standard input or output), so that closing it
// leaves the original open; `name` stands for it in failures.
FileDescriptor DuplicateDescriptor(int fd, const std::string& name);

// Reads what the file gives, up to `max` bytes, in one system call (repeated only when a signal
// interrupts it); 0 at the end of input. Throws FileError(name, "read").
std::size_t ReadSome(int fd, void* dst, std::size_t max, const std::string& name);
// As ReadSome, but returns -1 with errno set instead of throwing.
ssize_t TryReadSome(int fd, void* dst, std::size_t max);
// As TryReadSome, but at `offset`, leaving the file position where it was (pread(2): ESPIPE
// for a pipe or a terminal, which have no place to read at).
ssize_t TryReadSomeAt(int fd, void* dst, std::size_t max, off_t offset);
// Reads the whole file at `path` into `out`. Returns 0, or the error number of the failure
// (ENOENT: there is no such file).
int TryReadWholeFile(const std::filesystem::path& path, std::string& out);
// The same for the open regular file `fd`, read from its start where it lies: its position
// stays.
int TryReadWholeFileAt(int fd, std::string& out);

// How far a write came: `error` is 0 when every byte was written, else the error number that
// stopped it after `written` bytes. A file that takes no byte at all counts as EIO, so a write
// never spins.
struct WriteOutcome {
  std::size_t written = 0;
  int error = 0;
};
// Writes all `size` bytes at the file position, writing on after a short write or a signal.
WriteOutcome TryWriteAll(int fd, const void* data, std::size_t size);
// The same at `offset`, leaving the file position where it was.
WriteOutcome TryWriteAllAt(int fd, const void* data, std::size_t size, off_t offset);
// TryWriteAll that throws FileError(name, "write") when it stops short.
void WriteAll(int fd, const void* data, std::size_t size, const std::string& name);
// Writes the runs one after another at the file position, with as few calls as the system
// allows. The runs are used up on the way: their bases and lengths are left changed.
void WriteAllRuns(int fd, std::span<iovec> runs, const std::string& name);

// The directory that holds `file`: its parent, or "." for a bare file name.
std::filesystem::path DirectoryOf(const std::filesystem::path& file);
// The file a symbolic link at `file` names, all links on the way resolved; `file` itself when it
// is no link, or a link that leads nowhere.
std::filesystem::path FollowLink(const std::filesystem::path& file);

// Which file a name held, and how it stood: a file written meanwhile (appended to, truncated,
// rewritten) or replaced by another under its name no longer has the identity taken before.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
FileIdentity IdentityOf(const struct stat& info);
// Of an open descriptor. Throws FileError(name, "stat").
FileIdentity IdentityOf(int fd, const std::string& name);
// Of the file a path names (links followed); nullopt when there is none.
std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path);

// Puts new contents in place of a file so that at every moment it is either wholly old or wholly
// new. The bytes go to a temporary file beside the target; Commit flushes it to disk and renames
// it over the target; an object destroyed uncommitted removes the temporary and leaves the target
// as it was. Where the file system allows it the temporary has no name at all until Commit (so
// that not even a kill leaves it behind), when it is linked by its descriptor or else through
// /proc; where neither may be done it has a short name of its own from the start, which a
// signal ending the process removes (PrepareProcess) but a kill leaves, and which fits beside
// any target name.
// Through a symbolic link the file it names is replaced and the link stays. The new file keeps
// the target's permission bits, extended attributes (ACLs among them) and, where the user may
// give them, its owner and group.
//
// An existing target is refused, unchanged, when the user may not write it (root too, when no
// one may: its write protection is taken as meant), and when it has more than one hard link,
// since the new file would be seen by this name only. A target that exists but is no regular
// file (a device, a pipe) cannot be renamed over: it is opened and written as it stands.
class AtomicReplace {
 public:
  // Whether `file_name` (a name without its directory) is that of a temporary file the
  // replacement writes, left behind only when the program is killed midway.
  static bool IsTemporaryName(std::string_view file_name);

  // The permission bits of a file that did not exist before.
  enum class NewFile {
    kUmask,      // as any program's new file: 0666 less the umask
    kOwnerOnly,  // 0600, for a file that is nobody else's business
  };

  // Opens the temporary file. `target` names the file in every failure. Throws FileError.
  explicit AtomicReplace(const std::filesystem::path& target, NewFile new_file = NewFile::kUmask);
  // Replaces the entry `leaf` of the open directory `directory` (which it duplicates), `name`
  // standing for it in failures. Nothing is reached by a path: a symbolic link at `leaf` is not
  // followed, and it and anything else there but a regular file are refused, left as they are
  // and never opened.
  AtomicReplace(int directory, const std::string& leaf, const std::string& name,
                NewFile new_file = NewFile::kUmask);
  ~AtomicReplace();
  AtomicReplace(const AtomicReplace&) = delete;
  AtomicReplace& operator=(const AtomicReplace&) = delete;

  // Where the new contents are written until Commit.
  int fd() const { return file_.get(); }
  const std::string& name() const { return name_; }
  void Write(const void* data, std::size_t size) { WriteAll(fd(), data, size, name_); }

  // Makes Commit fail, leaving the target as it then is, unless the target still has
  // `identity`: for a file rewritten from its own contents, taken when reading began, so that
  // what another writer did meanwhile is not overwritten.
  void ExpectUnchanged(const FileIdentity& identity) { expected_ = identity; }
  // Runs `step` in Commit after that check and right before the rename; what it throws fails
  // the commit, leaving the target as it then is.
  void BeforeRename(std::function<void()> step) { before_rename_ = std::move(step); }

  // Flushes, closes and renames into place; then makes the rename itself durable. Throws
  // FileError; the target is then as it was.
  void Commit();

 private:
  void Create(NewFile new_file);
  std::optional<FileIdentity> TargetIdentity() const;
  void RefuseProtected(const struct stat& info) const;
  void CopyAttributes(int fd) const;
  void CheckUnchanged() const;
  void Link();
  void Discard() noexcept;

  std::string name_;                      // the target as the caller named it, for failures
  std::filesystem::path target_;          // the file replaced: the one a link names
  std::string leaf_;                      // its name in its directory
  bool within_ = false;                   // reached through directory_ alone, no link followed
  FileDescriptor directory_;              // not open when the target is written as it stands
  std::string temporary_;                 // the temporary's name in the directory, while it has one
  std::optional<RemovedOnSignal> guard_;  // removes that name should a signal end the process
  // How the temporary gets its name: it has one (kNamed), or it is unnamed (O_TMPFILE) until
  // Commit links it by its descriptor or through /proc.
  enum class LinkWay { kNamed, kDescriptor, kProc };
  LinkWay link_ = LinkWay::kNamed;
  FileDescriptor file_;
  std::optional<FileIdentity> expected_;
  std::function<void()> before_rename_;
  bool committed_ = false;
};

}  // namespace kuvane

namespace kuvane {

// Locks on single bytes of an open file (a directory too), held by its open file description:
// two opens of one file exclude each other within one process as between processes, and the
// lock goes when the last descriptor of that open is closed, however the process ends.
//
// A shared lock on byte `at`; never waits. Returns 0, or the error number (EAGAIN or EACCES:
// another open holds an exclusive lock there).
int TryShareLockByte(int fd, off_t at);
// Drops this open's lock on byte `at`.
void UnlockByte(int fd, off_t at);
// Whether another open of the file holds any lock on byte `at`. Throws FileError(name, "lock")
// when the file system keeps no locks.
bool ByteLockedElsewhere(int fd, off_t at, const std::string& name);

}  // namespace kuvane
