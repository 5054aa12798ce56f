#pragma once

// The two kinds of failure a command can meet. Both end the command; RunCommand reports them.

#include <stdexcept>
#include <string>

namespace kuvane {

// A file that cannot be opened, created, read, written, renamed or removed.
class FileError : public std::runtime_error {
 public:
  FileError(std::string path, std::string what, int error_number);
  const std::string& path() const { return path_; }
  int error_number() const { return error_number_; }

 private:
  std::string path_;
  int error_number_;
};

// Memory that cannot be had, or a memory copy that refuses to grow.
class MemoryError : public std::runtime_error {
 public:
  explicit MemoryError(const std::string& what) : std::runtime_error(what) {}
};

// Throws FileError for `path` with the current errno and a short description of the action.
[[noreturn]] void ThrowFileError(const std::string& path, const char* action);
// The same for an error number kept from earlier.
[[noreturn]] void ThrowFileError(const std::string& path, const char* action, int error_number);

}  // namespace kuvane
