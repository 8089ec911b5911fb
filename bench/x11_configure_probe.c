/* x11_configure_probe: times how long an X window takes to change size after an action, by
 * watching the window's ConfigureNotify events (StructureNotifyMask) instead of polling its
 * geometry. bench/window_bench.sh builds it natively (cc ... -lX11) and runs it against the X
 * windows Wine made for pelmora.exe and for the minimal window program.
 *
 *   x11_configure_probe WINDOW TIMEOUT_MS ACTION...
 *
 * WINDOW: the X window id (decimal or 0x hex). ACTION, taken right after the clock starts:
 *   warp X Y          move the pointer to root coordinates X, Y (XWarpPointer), in this process
 *   resize W H        resize WINDOW to W x H (XResizeWindow), in this process
 *   exec CMD [ARG..]  run CMD (e.g. xdotool mousemove X Y), not waiting for it
 *   none              nothing: only wait for the next change of size
 * The clock starts after the event mask is in place and the window's size has been read, so no
 * change can slip by between the two.
 *
 * Output, one line:
 *   <us to the first size change> <w>x<h> <us to the last change> <w>x<h> <events>
 * where "first" is the first ConfigureNotify whose size differs from the size at the start, and
 * "last" the last ConfigureNotify that changed the size before the window stayed quiet for 150 ms
 * (or the timeout ran out); <events> counts every ConfigureNotify seen (restacking ones too).
 * With PROBE_VERBOSE=1 every event goes to stderr as well.
 * Exit status: 0 the size changed, 1 it did not within TIMEOUT_MS, 2 bad arguments or no display.
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s WINDOW TIMEOUT_MS warp X Y | resize W H | exec CMD... | none\n", argv[0]);
    return 2;
  }
  const Window win = (Window)strtoul(argv[1], NULL, 0);
  const long long timeout_us = atoll(argv[2]) * 1000;
  const char* action = argv[3];
  const int verbose = getenv("PROBE_VERBOSE") && strcmp(getenv("PROBE_VERBOSE"), "1") == 0;
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "cannot open display\n");
    return 2;
  }
  XSetErrorHandler(ignore_errors);
  XSelectInput(d, win, StructureNotifyMask);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, win, &a)) { /* a round trip: the mask is in place from here on */
    fprintf(stderr, "no window %s\n", argv[1]);
    return 2;
  }
  const int start_w = a.width, start_h = a.height;
  int w = start_w, h = start_h;

  const long long t0 = now_us();
  if (strcmp(action, "warp") == 0 && argc >= 6) {
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, atoi(argv[4]), atoi(argv[5]));
    XFlush(d);
  } else if (strcmp(action, "resize") == 0 && argc >= 6) {
    XResizeWindow(d, win, (unsigned)atoi(argv[4]), (unsigned)atoi(argv[5]));
    XFlush(d);
  } else if (strcmp(action, "exec") == 0 && argc >= 5) {
    const pid_t child = fork();
    if (child == 0) {
      execvp(argv[4], argv + 4);
      _exit(127);
    }
    if (child < 0) return 2;
  } else if (strcmp(action, "none") != 0) {
    fprintf(stderr, "unknown action %s\n", action);
    return 2;
  }

  long long first = -1, last = -1, last_event = t0;
  int first_w = 0, first_h = 0, events = 0;
  const int fd = ConnectionNumber(d);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != ConfigureNotify || e.xconfigure.window != win) continue;
      const long long t = now_us();
      ++events;
      if (verbose)
        fprintf(stderr, "%8.3f ms  configure %dx%d+%d+%d\n", (t - t0) / 1000.0, e.xconfigure.width,
                e.xconfigure.height, e.xconfigure.x, e.xconfigure.y);
      if (e.xconfigure.width != w || e.xconfigure.height != h) {
        w = e.xconfigure.width;
        h = e.xconfigure.height;
        last = t;
        last_event = t;
        if (first < 0 && (w != start_w || h != start_h)) {
          first = t;
          first_w = w;
          first_h = h;
        }
      }
    }
    const long long t = now_us();
    if (t - t0 >= timeout_us) break;
    if (first >= 0 && t - last_event >= 150000) break;
    long long wait = first >= 0 ? 150000 - (t - last_event) : timeout_us - (t - t0);
    if (wait > timeout_us - (t - t0)) wait = timeout_us - (t - t0);
    if (wait < 0) wait = 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    struct timeval tv = {(time_t)(wait / 1000000), (suseconds_t)(wait % 1000000)};
    if (select(fd + 1, &fds, NULL, NULL, &tv) < 0 && errno != EINTR) break;
  }
  while (waitpid(-1, NULL, WNOHANG) > 0) {
  }
  XCloseDisplay(d);
  if (first < 0) {
    printf("-1 %dx%d -1 %dx%d %d\n", start_w, start_h, start_w, start_h, events);
    return 1;
  }
  printf("%lld %dx%d %lld %dx%d %d\n", first - t0, first_w, first_h, last - t0, w, h, events);
  return 0;
}
