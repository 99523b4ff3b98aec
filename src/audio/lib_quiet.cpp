#include "audio/lib_quiet.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"

namespace {

// libasound's handler type, declared here: the program links no ALSA headers.
typedef void (*AlsaErrorHandler)(const char *file, int line, const char *function, int err, const char *fmt, ...);
typedef int (*AlsaSetHandler)(AlsaErrorHandler handler);

void alsa_error(const char *file, int line, const char *function, int err, const char *fmt, ...)
{
    char msg[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt ? fmt : "", ap);
    va_end(ap);
    SYS_DbgPrintfEx(0, "[alsa] %s:%d:(%s) %s (%d)\n", file ? file : "", line, function ? function : "", msg, err);
}

// The handler lives in the one libasound of the process, which SDL and OpenAL Soft open by the same
// name; the handle is kept so that the library and its handler stay.
void install_alsa_handler(void)
{
    void *lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    AlsaSetHandler set = reinterpret_cast<AlsaSetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set)
        set(alsa_error);
}

}  // namespace

void AUDIO_QuietLibraries(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    install_alsa_handler();
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // read when OpenAL Soft first starts; a user's own choice stays
}
