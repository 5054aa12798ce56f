#pragma once

// A working copy for the tests of the four character-conversion commands: the dialog opens with
// the stored choices, OK stores them and converts into the other work file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "commands/file_commands.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"

namespace kuvane::testing {

class ConvertCommands : public ::testing::Test {
 protected:
  using ScriptedHost = testing::ScriptedHost;

  // ｶﾞ AbC ア,｡ー, then a line of 400 letters (two chunks), then あ. The comma and ｡ belong to
  // symbol group 1, ー to group 7.
  static inline const std::string kSource = std::string("\xB6\xDE AbC \x83\x41,\xA1\x81\x5B\r\n") +
                                            std::string(400, 'q') + "\r\n\x82\xA0\r\n";

  void SetUp() override {
    const std::string source = dir_.Write("text.txt", kSource);
    host_.ChooseFile(FileChoice{source, "text.txt"});
    OnFileOpen(host_, files_);
    ASSERT_TRUE(files_.loaded);
    host_.calls.clear();
    host_.repaints = 0;
    host_.erased_repaints = 0;
    work1_ = dir_.File("___WORK1.TMP");
    work2_ = dir_.File("___WORK2.TMP");
    ASSERT_EQ(testing::ReadFileBytes(work1_), kSource);
  }

  // A completed pass: the result is in the other work file, the previous one is untouched.
  void ExpectConverted(const std::string& result) {
    EXPECT_EQ(files_.current_work, work2_);
    EXPECT_EQ(files_.other_work, work1_);
    EXPECT_EQ(testing::ReadFileBytes(work1_), kSource);
    EXPECT_EQ(testing::ReadFileBytes(work2_), result);
    EXPECT_TRUE(files_.converted);
    EXPECT_FALSE(files_.saved);
    EXPECT_EQ(host_.erased_repaints, 1);
    EXPECT_EQ(host_.wait_depth, 0);
  }

  // Runs command `id` as the window does.
  void Run(int id) { testing::RunWindowCommand(id, host_, files_, settings_, profile_); }

  testing::TempDir dir_;
  PrivateProfile profile_{dir_.path() / "KUVANE.INI"};
  ScriptedHost host_;
  WorkFileSet files_;
  ConversionSettings settings_;
  std::string work1_;
  std::string work2_;
};

}  // namespace kuvane::testing
