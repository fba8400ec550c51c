/* A desktop panel for the screen tests: a dock window across the top of the
 * screen, HEIGHT pixels high, that reserves its strip (_NET_WM_STRUT and
 * _NET_WM_STRUT_PARTIAL), so that the window manager leaves it out of the
 * work area as a desktop's panel is. Runs until it is killed.
 * Usage: pannello HEIGHT */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: pannello HEIGHT\n");
    return 2;
  }
  int height = atoi(argv[1]);
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy || height <= 0) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  int screen = DefaultScreen(dpy);
  int width = DisplayWidth(dpy, screen);
  Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, (unsigned)width, (unsigned)height, 0, 0, 0x303030);
  Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
  Atom dock = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(dpy, w, type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&dock, 1);
  long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                  (unsigned char*)strut, 12);
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                  (unsigned char*)strut, 4);
  /* At the top left corner, where it asks to be. */
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | PPosition | PMinSize | PMaxSize;
  hints->x = 0;
  hints->y = 0;
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  XSetWMNormalHints(dpy, w, hints);
  XFree(hints);
  XStoreName(dpy, w, "pannello");
  XMapWindow(dpy, w);
  XSync(dpy, False);
  printf("ready\n");
  fflush(stdout);
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
  }
}
