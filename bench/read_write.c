/* The floor for any program that moves a file's bytes through user space: read() and write()
 * with 128 KiB buffers, nothing else. Every case is measured as a ratio to it.
 * Usage: kuvane-read-write IN OUT */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char buffer[128 * 1024] __attribute__((aligned(64)));
  if (argc != 3) {
    fprintf(stderr, "usage: kuvane-read-write IN OUT\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    perror("open");
    return 1;
  }
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0) {
      perror("read");
      return 1;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, (size_t)(n - done));
      if (w < 0) {
        perror("write");
        return 1;
      }
      done += w;
    }
  }
  return close(out) == 0 ? 0 : 1;
}
