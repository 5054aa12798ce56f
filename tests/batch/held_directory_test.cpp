// The directories a walk holds: one kept open reaches the very directory it found, wherever it
// went; one opened again is reached step by step and refused when something else stands at its
// name.

#include "batch/held_directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/failure.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;
using kuvane::testing::TempDir;

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

ino_t InodeOf(const FileDescriptor& fd) {
  struct stat info {};
  EXPECT_EQ(::fstat(fd.get(), &info), 0);
  return info.st_ino;
}

// top/a/b as a walk holds them, none of them kept open unless `keep_b`.
struct Chain {
  TempDir dir;
  fs::path top = dir.path() / "top";
  std::shared_ptr<HeldDirectory> a, b;

  explicit Chain(bool keep_b) {
    fs::create_directories(top / "a" / "b");
    auto held_top = std::make_shared<HeldDirectory>(OpenFile(top, O_RDONLY | O_DIRECTORY, "open"),
                                                    top.string());
    held_top->Keep(FileDescriptor());
    a = std::make_shared<HeldDirectory>(held_top, "a", (top / "a").string(), StatOf(top / "a"));
    b = std::make_shared<HeldDirectory>(a, "b", (top / "a" / "b").string(),
                                        StatOf(top / "a" / "b"));
    if (keep_b) b->Keep(OpenFile(top / "a" / "b", O_RDONLY | O_DIRECTORY, "open"));
  }
};

TEST(HeldDirectory, OneOpenedAgainIsTheOneFoundOrRefused) {
  {
    const Chain c(false);
    EXPECT_EQ(InodeOf(c.b->Open()), StatOf(c.top / "a" / "b").st_ino);
  }
  struct Case {
    const char* what;
    std::function<void(const fs::path& top, const fs::path& aside)> swap;
    const char* reason;
  };
  const Case cases[] = {
      {"a link in place of a directory on the way",
       [](const fs::path& top, const fs::path& aside) {
         fs::rename(top / "a", aside);
         fs::create_directory_symlink(aside, top / "a");
       },
       "replaced by a symbolic link"},
      {"another directory of the same name",
       [](const fs::path& top, const fs::path& aside) {
         fs::rename(top / "a", aside);
         fs::create_directories(top / "a" / "b");
       },
       "replaced by another directory"},
      {"a file in place of the directory itself",
       [](const fs::path& top, const fs::path& aside) {
         fs::rename(top / "a" / "b", aside);
         kuvane::testing::WriteFileBytes((top / "a" / "b").string(), "");
       },
       "replaced by a symbolic link or a file"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Chain c(false);
    k.swap(c.top, c.dir.path() / "aside");
    try {
      (void)c.b->Open();
      ADD_FAILURE() << "not refused";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(k.reason), std::string::npos) << e.what();
    }
  }
}

TEST(HeldDirectory, OneKeptOpenIsTheOneFoundWhereverItWent) {
  const Chain c(true);
  const ino_t b = StatOf(c.top / "a" / "b").st_ino;
  fs::rename(c.top / "a", c.dir.path() / "moved");
  fs::create_directory_symlink(c.dir.path(), c.top / "a");
  EXPECT_EQ(InodeOf(c.b->Open()), b);
  // The one above it, not kept, is opened again and refused.
  EXPECT_THROW((void)c.a->Open(), FileError);
}

}  // namespace
}  // namespace kuvane::batch
