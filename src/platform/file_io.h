#pragma once

// Low-level file access, written once for every part that touches a file: descriptors that close
// themselves, reads and writes that survive signals and short transfers, the atomic replacement
// of a file, and how a path is taken apart.
//
// Failures a caller cannot go on from throw FileError naming the file as the caller named it.
// The Try forms return the error number instead, for callers with a rule of their own (an error
// line that cannot be shown, the write-back of the cipher, a profile that may be missing).

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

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

// Opens `path` with the flags of open(2), O_CLOEXEC added, trying again when a signal interrupts
// the call. Throws FileError(path, action).
FileDescriptor OpenFile(const std::filesystem::path& path, int flags, const char* action,
                        mode_t mode = 0666);
// A close-on-exec duplicate of an open descriptor (standard input or output), so that closing it
// leaves the original open; `name` stands for it in failures.
FileDescriptor DuplicateDescriptor(int fd, const std::string& name);

// Reads what the file gives, up to `max` bytes, in one system call (repeated only when a signal
// interrupts it); 0 at the end of input. Throws FileError(name, "read").
std::size_t ReadSome(int fd, void* dst, std::size_t max, const std::string& name);
// As ReadSome, but returns -1 with errno set instead of throwing.
ssize_t TryReadSome(int fd, void* dst, std::size_t max);
// Reads the whole file at `path` into `out`. Returns 0, or the error number of the failure
// (ENOENT: there is no such file).
int TryReadWholeFile(const std::filesystem::path& path, std::string& out);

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

// The directory that holds `file`: its parent, or "." for a bare file name.
std::filesystem::path DirectoryOf(const std::filesystem::path& file);
// The file a symbolic link at `file` names, all links on the way resolved; `file` itself when it
// is no link, or a link that leads nowhere.
std::filesystem::path FollowLink(const std::filesystem::path& file);

// Puts new contents in place of a file so that at every moment it is either wholly old or wholly
// new. The bytes go to a temporary file beside the target; Commit flushes it to disk and renames
// it over the target; an object destroyed uncommitted removes the temporary and leaves the target
// as it was. Through a symbolic link the file it names is replaced and the link stays. The new
// file keeps the target's permission bits and, where the user may give them, its owner and group.
// A target that exists but is no regular file (a device, a pipe) cannot be renamed over: it is
// opened and written as it stands.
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
  ~AtomicReplace();
  AtomicReplace(const AtomicReplace&) = delete;
  AtomicReplace& operator=(const AtomicReplace&) = delete;

  // Where the new contents are written until Commit.
  int fd() const { return file_.get(); }
  const std::string& name() const { return name_; }
  void Write(const void* data, std::size_t size) { WriteAll(fd(), data, size, name_); }

  // Flushes, closes and renames into place; then makes the rename itself durable. Throws
  // FileError; the target is then as it was.
  void Commit();

 private:
  std::string name_;                 // the target as the caller named it, for failures
  std::filesystem::path target_;     // the file replaced: the one a link names
  std::filesystem::path temporary_;  // empty when the target is written as it stands
  FileDescriptor file_;
  bool committed_ = false;
};

}  // namespace kuvane
