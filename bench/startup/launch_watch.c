/* Times a program's start from the X server's side, for scripts/bench-startup.sh (Linux).
 *   launch_watch RECORD_FILE MIN_WIDTH -- PROGRAM [ARGS...]
 * Listens for map events on the root window and for writes to RECORD_FILE (inotify), then starts
 * PROGRAM and prints, in milliseconds after the start, when the first window at least MIN_WIDTH
 * pixels wide was mapped and when RECORD_FILE first held the word "navigation" (-1 if not within
 * 20 s). Prints "pid N window_ms W navigation_ms M" and leaves the program running. Waiting on
 * events instead of polling keeps the watcher's own cost out of the figures. RECORD_FILE may be
 * "-" when there is no navigation to wait for. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int file_has_navigation(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  char buf[65536];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  return strstr(buf, "\"navigation\"") != NULL;
}

int main(int argc, char** argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: launch_watch RECORD_FILE MIN_WIDTH -- PROGRAM [ARGS...]\n");
    return 2;
  }
  const char* record = argv[1];
  const int min_width = atoi(argv[2]);
  const int want_navigation = strcmp(record, "-") != 0;
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "launch_watch: no X display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  int watch = -1;
  if (want_navigation) {
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    char dir[4096];
    snprintf(dir, sizeof dir, "%s", record);
    char* slash = strrchr(dir, '/');
    if (slash)
      *slash = 0;
    else
      strcpy(dir, ".");
    if (watch < 0 || inotify_add_watch(watch, dir, IN_MODIFY | IN_CLOSE_WRITE) < 0) {
      perror("launch_watch: inotify");
      return 1;
    }
  }

  const double start = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    // The program outlives this watcher: it must not hold the caller's output pipe open.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (watch >= 0) close(watch);
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  double window_ms = -1, navigation_ms = -1;
  while ((window_ms < 0 || (want_navigation && navigation_ms < 0)) && now_ms() - start < 20000) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || window_ms >= 0) continue;
      const double at = now_ms();
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
          attributes.width >= min_width) {
        window_ms = at - start;
      }
    }
    struct pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {watch, POLLIN, 0}};
    if (poll(fds, watch >= 0 ? 2 : 1, 100) > 0 && watch >= 0 && (fds[1].revents & POLLIN)) {
      char events[4096];
      while (read(watch, events, sizeof events) > 0) {
      }
      if (navigation_ms < 0 && file_has_navigation(record)) navigation_ms = now_ms() - start;
    }
  }
  printf("pid %d window_ms %.1f navigation_ms %.1f\n", (int)pid, window_ms, navigation_ms);
  return window_ms >= 0 ? 0 : 1;
}
