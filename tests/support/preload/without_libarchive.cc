// Loaded into merv and merv-catalogue with LD_PRELOAD by the tests of a machine without
// libarchive: a request to load it fails as it does where the package is not installed, and
// every other library loads as usual. The programs themselves have no switch for this.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file != nullptr && std::strstr(file, "libarchive") != nullptr) return nullptr;
  return next(file, mode);
}
