#include "ui/shutdown_signals.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "commands/command_ids.h"
#include "ui/kuvane_view.h"
#include "ui/main_frame.h"
#include "ui_test_support.h"
#include "window_process.h"

namespace kuvane::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The profiles written under `config`, wherever the program keeps its own.
std::vector<fs::path> Profiles(const fs::path& config) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(config))
    if (entry.path().filename() == "KUVANE.INI") found.push_back(entry.path());
  return found;
}

// The program as a logout (SIGHUP) or `timeout` (SIGTERM) ends it: it closes as a close does,
// with its work files removed, its settings written and the status of a normal close.
TEST(ShutDownSignals, TheProgramEndedBySignalClosesAsAClose) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal_number));
    TempDir config;
    TempDir dir;
    const std::string source = dir.Write("given.txt", "one\r\ntwo\r\n");
    const pid_t child = StartWindowOn(source, config);
    const std::string work = dir.File("___WORK1.TMP");
    const bool opened = WaitForWorkFile(work, "one\r\ntwo\r\n");
    // The window is on its loop once Open has drawn the file; a signal before that is taken
    // on the loop all the same.
    ::kill(child, signal_number);
    EXPECT_EQ(WaitStatus(child), 0);
    EXPECT_TRUE(opened) << "the work file of given.txt never appeared";
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"given.txt"});
    EXPECT_EQ(dir.Read("given.txt"), "one\r\ntwo\r\n");
    const std::vector<fs::path> profiles = Profiles(config.path());
    ASSERT_EQ(profiles.size(), 1u) << "no settings written";
    EXPECT_NE(ReadFileBytes(profiles[0]).find("[WINDOW]"), std::string::npos);
  }
}

using SignalShutDownTest = FrameTest;

// Unsaved work and a question on screen: the signal asks nothing, cancels the question, gives
// the work up and closes the window with its work files removed and its settings written.
TEST_F(SignalShutDownTest, UnsavedWorkIsGivenUpWithoutAQuestion) {
  StartFrame();
  Open(files.Write("a.txt", "a\tb\r\n"));
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  ASSERT_TRUE(view().files().converted);
  const std::string source = view().files().source_path;
  ui::ShutDownSignals handling([this](int) { frame->ShutDownQuietly(); });
  // The signal comes while the next command's question is on screen, and no one answers it.
  ModalScript script;
  script.Then([](QDialog&) { ::raise(SIGTERM); });
  Trigger(ID_TAB_TO_COMMA);
  for (int i = 0; i < 100 && frame->isVisible(); ++i) QTest::qWait(10);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(script.shown.size(), 1u) << "nothing asked after the signal";
  EXPECT_EQ(Names(files.path()), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ReadFileBytes(source), "a\tb\r\n");
  EXPECT_NE(ProfileText().find("[WINDOW]"), std::string::npos);
}

}  // namespace
}  // namespace kuvane::testing
