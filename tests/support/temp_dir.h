#pragma once

// A real directory for a test's files, removed with everything in it when the test ends.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kuvane::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the directory, as a string.
  std::string File(std::string_view name) const;
  // Writes `bytes` to `name` and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

// Writes `bytes` as the file `file`, making the directories on its way.
void Put(const std::filesystem::path& file, std::string_view bytes);

// Every regular file below `root`, hidden ones too, with its bytes, by its path below `root`;
// links are not followed.
std::map<std::string, std::string> Tree(const std::filesystem::path& root);

}  // namespace kuvane::testing
