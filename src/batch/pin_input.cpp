/*
 * Reads one secret line from a file descriptor into a SecretLine, which wipes its bytes when
 * destroyed. A terminal gets the prompt and has echo off during the read; other input is read
 * directly, without a prompt. The terminal path shares its saved settings with a signal handler
 * through globals, so only one such read may run at a time.
 */
#include "batch/pin_input.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace kuvane::batch {
namespace {

// The terminal's settings while echo is off, so that a signal can put them back.
int g_tty_fd = -1;
struct termios g_saved_tty;
struct sigaction g_saved_actions[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// The signal stays blocked while its handler runs, so the raised one arrives on return, under the
// action just restored.
void RestoreTerminalAndRaise(int signal_number) {
  if (g_tty_fd >= 0) tcsetattr(g_tty_fd, TCSAFLUSH, &g_saved_tty);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_saved_actions[i], nullptr);
  raise(signal_number);
}

// One byte at a time: nothing after the line is taken from the input.
bool ReadLine(int fd, SecretLine& line) {
  // End of input ends the line too, so empty input succeeds with an empty line.
  while (true) {
    char c;
    const ssize_t n = TryReadSome(fd, &c, 1);
    if (n < 0) return false;
    if (n == 0 || c == '\n') break;
    line.Append(c);
  }
  return true;
}

bool ReadFromTerminal(int input_fd, int prompt_fd, std::string_view prompt, SecretLine& line) {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  const bool own_tty = tty >= 0;
  if (!own_tty) tty = input_fd;

  struct termios quiet;
  const bool have_attrs = tcgetattr(tty, &g_saved_tty) == 0;
  if (have_attrs) {
    quiet = g_saved_tty;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still shows the final newline, but only in canonical mode, hence ICANON.
    quiet.c_lflag |= ECHONL | ICANON;
    // Set before the handlers go in, so that they find the descriptor and settings ready.
    g_tty_fd = tty;
    struct sigaction action = {};
    action.sa_handler = RestoreTerminalAndRaise;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_saved_actions[i]);
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  (void)TryWriteAll(prompt_fd, prompt.data(), prompt.size());  // unseen, it does not stop the read
  const bool ok = ReadLine(tty, line);
  if (have_attrs) {
    tcsetattr(tty, TCSAFLUSH, &g_saved_tty);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_saved_actions[i], nullptr);
    g_tty_fd = -1;
    explicit_bzero(&g_saved_tty, sizeof g_saved_tty);
  }
  if (own_tty) close(tty);
  return ok;
}

}  // namespace

SecretLine::~SecretLine() { explicit_bzero(bytes_, sizeof bytes_); }

void SecretLine::Append(char c) {
  // Bytes beyond capacity are dropped while reading goes on to the line's end.
  if (size_ < kCapacity)
    bytes_[size_++] = c;
  else
    truncated_ = true;
}

bool ReadPinLine(int input_fd, int prompt_fd, std::string_view prompt, SecretLine& line) {
  const bool ok = isatty(input_fd) ? ReadFromTerminal(input_fd, prompt_fd, prompt, line)
                                   : ReadLine(input_fd, line);
  if (!ok) return false;
  // "12\r\n" gives "12"; in a truncated line the last byte kept is not the line's last, so it
  // stays.
  if (!line.truncated() && line.view().ends_with('\r')) line.DropLast();
  return true;
}

}  // namespace kuvane::batch
