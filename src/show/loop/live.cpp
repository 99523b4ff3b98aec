/*
 * Checks the live show's command-line switches, starts the transport with its audio/picture offset
 * and the optional remote server, and logs the audio latency. LIVE_Switches reports bad values up
 * front. LIVE_Start reads the same switches again and treats a bad one as absent.
 * LIVE_SetDefaultPort affects only a later LIVE_Start.
 */
#include "show/loop/live.h"

#include "show/core/win_music.h"
#include "show/loop/remote.h"
#include "show/loop/transport.h"

#include "base/log.h"
#include "base/mem.h"
#include "base/socket.h"
#include "base/switches.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MAX_AV_OFFSET = 10000;
const char *const DEFAULT_ADDRESS = "127.0.0.1";

// The integer value of switch NAME within LO .. HI; false when absent. A bad value: *bad.
bool int_switch(const char *name, int lo, int hi, int *out, bool *bad)
{
    if (!SYS_CfgGet(name, SYS_CFG_PRESENT))
        return false;
    const char *v = SYS_CfgGetStr(name);
    char *end = nullptr;
    errno = 0;
    const long n = v ? std::strtol(v, &end, 10) : 0;
    // The switch is rejected when it has no value, an empty value, trailing characters, overflow
    // or a number outside LO..HI. For example, "-av-offset 12x" fails on `*end`. On rejection
    // `*out` is left as it was.
    if (!v || !*v || *end || errno == ERANGE || n < lo || n > hi) {
        std::fprintf(stderr, "-%s needs a whole number from %d to %d, not \"%s\"\n", name, lo, hi, v ? v : "");
        *bad = true;
        return false;
    }
    *out = (int)n;
    return true;
}

const char *listen_address(void)
{
    const char *a = SYS_CfgGetStr("listen-address");
    return a && *a ? a : DEFAULT_ADDRESS;
}

}  // namespace

int LIVE_Switches(void)
{
    bool bad = false;
    int v;
    // Only the validity counts here, so the parsed values are thrown away.
    int_switch("listen", 0, 65535, &v, &bad);
    int_switch("av-offset", -MAX_AV_OFFSET, MAX_AV_OFFSET, &v, &bad);
    if (SYS_CfgGet("listen-address", SYS_CFG_PRESENT)) {
        char *dotted = SYS_SocketResolve(listen_address());
        // A present switch with no value would make listen_address fall back to the default, which
        // resolves. The second test catches that case.
        if (!dotted || !SYS_CfgGetStr("listen-address")) {
            std::fprintf(stderr, "-listen-address needs an IPv4 address or host name, not \"%s\"\n",
                         SYS_CfgGetStr("listen-address") ? SYS_CfgGetStr("listen-address") : "");
            bad = true;
        }
        // The resolved form is only a check and is freed straight away.
        SYS_MemFree(&dotted);
    }
    return bad ? 2 : 0;
}

static int default_port = -1;

void LIVE_SetDefaultPort(int port)
{
    default_port = port;
}

int LIVE_Start(int *quit)
{
    bool bad = false;
    int offset = 0, port = 0;
    // A bad offset leaves `offset` at 0.
    int_switch("av-offset", -MAX_AV_OFFSET, MAX_AV_OFFSET, &offset, &bad);
    TRANSPORT_Init(TRANSPORT_ShowIO(), offset);
    if (offset != 0)
        SYS_DbgPrintfEx(2, "[live] picture delayed by %d ms\n", offset);
    // A server asked for with -listen that cannot open is fatal. A present but bad -listen starts
    // no server at all.
    if (int_switch("listen", 0, 65535, &port, &bad) && REMOTE_Open(listen_address(), port, quit) != 0)
        return 1;
    // The default port is used only when -listen is absent, and failing to open it is only a
    // warning.
    if (!SYS_CfgGet("listen", SYS_CFG_PRESENT) && default_port >= 0 &&
        REMOTE_Open(listen_address(), default_port, quit) != 0)
        std::fprintf(stderr, "remote control not started: port %d is taken (-listen PORT chooses another)\n",
                     default_port);
    return 0;
}

void LIVE_LogLatency(void)
{
    int queued, device;
    if (MUSIC_Latency(&queued, &device) != 0) {
        SYS_DbgPrintfEx(2, "[live] audio latency: no sound output\n");
        return;
    }
    SYS_DbgPrintfEx(2, "[live] audio latency: %d ms (%d ms queued, %d ms device buffer); -av-offset %d\n",
                    queued + device, queued, device, TRANSPORT_Offset());
}

void LIVE_Done(void)
{
    REMOTE_Close();
}
