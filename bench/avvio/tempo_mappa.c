// Times one start of a program from its exec to the first MapNotify of a
// top-level window whose title is the one asked for, on the X server of
// $DISPLAY (kept alive by another client), then ends the program and reads
// its peak resident memory.
//
//   tempo_mappa TITOLO PROGRAMMA [ARG...]
//
// Prints "<microseconds> <peak RSS in kB>" on standard output; status 1
// when the window did not appear within 60 s or the program ended first.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long adesso_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static int titolo_uguale(Display* d, Window w, const char* titolo) {
  char* nome = NULL;
  int ok = XFetchName(d, w, &nome) && nome && strcmp(nome, titolo) == 0;
  if (nome) XFree(nome);
  return ok;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "uso: tempo_mappa TITOLO PROGRAMMA [ARG...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "tempo_mappa: nessun display\n");
    return 2;
  }
  Window radice = DefaultRootWindow(d);
  XSelectInput(d, radice, SubstructureNotifyMask);
  XSync(d, False);
  long long inizio = adesso_us();
  pid_t figlio = fork();
  if (figlio == 0) {
    close(ConnectionNumber(d));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  long long fine = -1;
  int fd = ConnectionNumber(d);
  while (fine < 0 && adesso_us() - inizio < 60000000LL) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && e.xmap.event == radice) {
        long long t = adesso_us();
        if (titolo_uguale(d, e.xmap.window, argv[1])) {
          fine = t;
          break;
        }
      }
    }
    if (fine >= 0) break;
    if (waitpid(figlio, NULL, WNOHANG) == figlio) {
      fprintf(stderr, "tempo_mappa: %s è finito senza mostrare \"%s\"\n", argv[2], argv[1]);
      return 1;
    }
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 50);
  }
  kill(figlio, SIGTERM);
  int stato;
  struct rusage uso;
  memset(&uso, 0, sizeof uso);
  wait4(figlio, &stato, 0, &uso);
  XCloseDisplay(d);
  if (fine < 0) {
    fprintf(stderr, "tempo_mappa: \"%s\" non è apparsa\n", argv[1]);
    return 1;
  }
  printf("%lld %ld\n", fine - inizio, uso.ru_maxrss);
  return 0;
}
