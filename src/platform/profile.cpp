#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/ini_document.h"

namespace kuvane {
namespace {

constexpr std::size_t kMaxProfileBytes = IniDocument::kMaxBytes;

// Gathers the pieces of the rewritten file into large writes.
class ProfileWriter {
 public:
  ProfileWriter(AtomicReplace& replace, const std::filesystem::path& file)
      : replace_(replace), file_(file) {
    buffer_.reserve(kBuffer);
  }

  void operator()(std::string_view piece) {
    written_ += piece.size();
    // A file too large to be read back would lose every value in it.
    if (written_ > kMaxProfileBytes) ThrowFileError(file_.string(), "write", EFBIG);
    if (buffer_.size() + piece.size() > kBuffer) {
      Flush();
      if (piece.size() >= kBuffer) {
        replace_.Write(piece.data(), piece.size());
        return;
      }
    }
    buffer_.append(piece);
  }

  void Flush() {
    replace_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBuffer = std::size_t{64} << 10;
  AtomicReplace& replace_;
  const std::filesystem::path& file_;
  std::string buffer_;
  std::size_t written_ = 0;
};

// Reads the profile whole into `bytes`; 0, or the error number of the failure.
int ReadProfileBytes(const std::filesystem::path& file, std::string& bytes) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error) {
    if (size > kMaxProfileBytes) return EFBIG;
    bytes.reserve(size);  // read into place, not into ever larger copies
  }
  if (const int read_error = TryReadWholeFile(file, bytes); read_error != 0) return read_error;
  return bytes.size() > kMaxProfileBytes ? EFBIG : 0;
}

}  // namespace

PrivateProfile::PrivateProfile(std::filesystem::path file, Unreadable unreadable)
    : file_(std::move(file)), unreadable_(unreadable) {}

std::filesystem::path PrivateProfile::DefaultPath() {
  std::filesystem::path base;
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && config_home[0] == '/') {
    base = config_home;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* entry = ::getpwuid(::getuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    base = std::filesystem::path(home != nullptr ? home : ".") / ".config";
  }
  return base / "kuvane" / "KUVANE.INI";
}

bool PrivateProfile::ExistsUnreadable() const {
  // A missing file, or a missing directory above it, is a profile not written yet.
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
  char byte;
  const bool unreadable = ::read(fd, &byte, 1) < 0;  // a directory opens, but does not read
  ::close(fd);
  return unreadable;
}

PrivateProfile::Snapshot PrivateProfile::Read() const {
  std::string bytes;
  if (const int error = ReadProfileBytes(file_, bytes); error != 0) {
    if (error != ENOENT && error != ENOTDIR && unreadable_ == Unreadable::kFails)
      ThrowFileError(file_.string(), "read", error);
    bytes.clear();  // missing, or unreadable and taken as missing: all defaults
  }
  return Snapshot(std::make_shared<const IniDocument>(IniDocument::Parse(std::move(bytes))));
}

std::int64_t PrivateProfile::Snapshot::GetInt(std::string_view section, std::string_view key,
                                              std::int64_t default_value) const {
  const std::optional<std::string_view> value = document_->Find(section, key);
  if (!value) return default_value;
  return ini::ParseDecimal(*value).value_or(default_value);
}

std::string PrivateProfile::Snapshot::GetString(std::string_view section, std::string_view key,
                                                std::string_view default_value) const {
  return std::string(document_->Find(section, key).value_or(default_value));
}

std::int64_t PrivateProfile::GetInt(std::string_view section, std::string_view key,
                                    std::int64_t default_value) const {
  return Read().GetInt(section, key, default_value);
}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key,
                                      std::string_view default_value) const {
  return Read().GetString(section, key, default_value);
}

namespace {

// Holds the exclusive advisory lock of the profile's directory, so that the read, change and
// rewrite of one writer is never interleaved with another's (whose update would be lost). The
// directory, not the file: the file is replaced by every write, and a lock on the old one would
// bind nobody who opens the new one.
class ProfileLock {
 public:
  explicit ProfileLock(const std::filesystem::path& directory)
      : directory_(OpenFile(directory, O_RDONLY | O_DIRECTORY, "open the directory")) {
    while (::flock(directory_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) ThrowFileError(directory.string(), "lock");
    }
  }

 private:
  FileDescriptor directory_;  // closing it releases the lock
};

}  // namespace

void PrivateProfile::Write(std::span<const Value> values) {
  if (values.empty()) return;
  // A profile that is a link (to a file kept elsewhere) is updated where it points.
  const std::filesystem::path directory = DirectoryOf(FollowLink(file_));
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) ThrowFileError(directory.string(), "create directory", error.value());
  const ProfileLock lock(directory);

  std::string bytes;
  IniDocument document;
  if (const int read_error = ReadProfileBytes(file_, bytes); read_error == 0) {
    document = IniDocument::Parse(std::move(bytes));
  } else if (read_error != ENOENT) {
    // Rewriting a file we could not read would throw away everything in it.
    ThrowFileError(file_.string(), "read", read_error);
  }
  for (const Value& value : values) document.Set(value.section, value.key, value.value);

  // A new profile is private to its owner.
  AtomicReplace replace(file_, AtomicReplace::NewFile::kOwnerOnly);
  ProfileWriter writer(replace, file_);
  document.Serialize(writer);
  writer.Flush();
  replace.Commit();
}

void PrivateProfile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  Write({Value{section, key, std::string(value)}});
}

void PrivateProfile::WriteInt(std::string_view section, std::string_view key, std::int64_t value) {
  Write({Value{section, key, FormatInt(value)}});
}

std::string PrivateProfile::FormatInt(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace kuvane
