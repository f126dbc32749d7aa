// Stands in for the kernel's input layer where no device can be made: loaded into
// the companion (LD_PRELOAD), it answers the input device requests (EVIOC*) made on a
// named pipe as a remote control receiver would, so that the pipe reads as one. The
// test writes the receiver's input_event records into the pipe. Each grab and release
// the companion asks for is appended to the file named by VL_TEST_EVDEV_GRABS, one
// "1" or "0" a line. Every other request, and every other file, goes to the real ioctl.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

static const unsigned kKeys[] = {
    KEY_UP,   KEY_DOWN,  KEY_LEFT,   KEY_RIGHT, KEY_OK,        KEY_BACK,          KEY_MENU,
    KEY_RED,  KEY_GREEN, KEY_YELLOW, KEY_BLUE,  KEY_CHANNELUP, KEY_CHANNELDOWN, KEY_EPG,
    KEY_HOME, KEY_POWER, KEY_INFO,   KEY_HELP,
};

static const char kName[] = "Playmoor test remote";

static int IsReceiver(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

static void SetBit(unsigned char* bits, size_t size, unsigned bit) {
  if (bit / 8 < size) bits[bit / 8] |= (unsigned char)(1u << (bit % 8));
}

static void NoteGrab(int grabbed) {
  const char* path = getenv("VL_TEST_EVDEV_GRABS");
  if (!path) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const char line[2] = {grabbed ? '1' : '0', '\n'};
  if (write(fd, line, sizeof line) != (ssize_t)sizeof line) {
    // nothing to do: the test then misses a line and says so
  }
  close(fd);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (_IOC_TYPE(request) != 'E' || !IsReceiver(fd)) {
    static int (*real)(int, unsigned long, ...) = NULL;
    if (!real) real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return real(fd, request, arg);
  }
  if (request == EVIOCGRAB) {
    NoteGrab((int)(long)arg != 0);
    return 0;
  }
  if (request == EVIOCGVERSION) {
    *(int*)arg = EV_VERSION;
    return 0;
  }
  if (request == EVIOCGID) {
    struct input_id* id = (struct input_id*)arg;
    memset(id, 0, sizeof *id);
    id->bustype = BUS_USB;
    return 0;
  }
  if (!(_IOC_DIR(request) & _IOC_READ)) return 0;  // settings (clock, masks): taken
  const unsigned nr = _IOC_NR(request);
  const size_t size = _IOC_SIZE(request);
  memset(arg, 0, size);
  if (nr == _IOC_NR(EVIOCGNAME(0))) {
    const size_t n = size < sizeof kName ? size : sizeof kName;
    memcpy(arg, kName, n);
    if (n) ((char*)arg)[n - 1] = '\0';
    return (int)n;
  }
  if (nr == _IOC_NR(EVIOCGPHYS(0)) || nr == _IOC_NR(EVIOCGUNIQ(0))) {
    errno = ENOENT;
    return -1;
  }
  if (nr == _IOC_NR(EVIOCGBIT(0, 0))) {
    SetBit(arg, size, EV_SYN);
    SetBit(arg, size, EV_KEY);
    return (int)size;
  }
  if (nr == _IOC_NR(EVIOCGBIT(EV_KEY, 0))) {
    for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) SetBit(arg, size, kKeys[i]);
    return (int)size;
  }
  return (int)size;  // no other event types, no key down, no LEDs, no switches
}
