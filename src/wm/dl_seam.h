// Library loading for the window manager and the GL loader until the framework's module
// loader is linked in; the three calls keep its shape so the switch is a one-line change each.
#pragma once
#include <dlfcn.h>

inline void *dlsOpen(const char *name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
inline void *dlsGetProc(void *lib, const char *name) { return lib ? dlsym(lib, name) : nullptr; }
inline void dlsClose(void *lib) {
  if (lib) dlclose(lib);
}
