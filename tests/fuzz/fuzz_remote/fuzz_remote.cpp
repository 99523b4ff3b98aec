// Remote-control input: any bytes, fed in pieces of any size, run as command lines against a transport
// on a clock that is never touched, snapshots written by a stand-in that works or fails in turn. Every
// answer is one whole line of a known kind, buffers stay inside their bounds, and the picture time stays
// inside the show.
#include "show/core/clock.h"
#include "show/loop/remote.h"
#include "show/loop/transport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

static int64_t fake_clock;
static bool held;
static int snapshots;

// Nothing is written: every other snapshot fails with a reason.
static int fake_write(const char *path, char *why, size_t whysize, void *)
{
    if (!*path || std::strlen(path) >= REMOTE_PATH_MAX)
        std::abort();
    if (snapshots++ % 2 == 0)
        return 0;
    std::snprintf(why, whysize, "%s: No space left on device", path);
    return -1;
}

static void check_answers(const char *out, size_t n)
{
    size_t start = 0;
    for (size_t i = 0; i < n; i++) {
        if (out[i] != '\n')
            continue;
        const char *l = out + start;
        if (std::strncmp(l, "ok\n", 3) != 0 && std::strncmp(l, "ok /", 4) != 0 && std::strncmp(l, "status ", 7) != 0 &&
            std::strncmp(l, "error ", 6) != 0)
            std::abort();
        start = i + 1;
    }
    if (start != n)
        std::abort();  // answers are whole lines
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fake_clock = 0;
    held = false;
    TRANSPORT_Init({[] { return (uint32_t)fake_clock; }, [](int ms) { fake_clock -= ms; }, [] { held = !held; },
                    [](uint32_t) {}, [] {}, [] { return (uint32_t)0; }},
                   0);
    static auto c = std::make_unique<REMOTE_CONN>();
    REMOTE_ConnReset(c.get());
    int quit = 0;
    // The first byte sets the piece size, so that lines are split everywhere.
    const size_t piece = size ? (size_t)data[0] % 64 + 1 : 1;
    size_t at = size ? 1 : 0;
    while (at < size) {
        size_t n = size - at < piece ? size - at : piece;
        n = REMOTE_Input(c.get(), (const char *)data + at, n, &quit);
        at += n;
        if (c->in_len > REMOTE_IN_MAX || c->out_len > REMOTE_OUT_MAX)
            std::abort();
        REMOTE_Snapshot(c.get(), fake_write, nullptr, &quit);  // the frame is drawn
        if (c->out_len > REMOTE_OUT_MAX)
            std::abort();
        check_answers(c->out, c->out_len);
        REMOTE_Sent(c.get(), c->out_len);
        if (!held)
            fake_clock += 16;  // a frame goes by
        TRANSPORT_Frame();
        if (TRANSPORT_Now() < 0 || TRANSPORT_Now() > MUSICLENGTH || fake_clock < 0)
            std::abort();
    }
    return 0;
}
