/*
 * Hands each numbered level track and then the event file to the sync module, and returns -1 at
 * the first file that cannot be loaded.
 */
#include "show/loadfile.h"
#include "show/sync.h"

#include <cstdio>

int SYNC_LOAD()
{
    for (int k = 1; k <= SYNC_LEVELTRACKS; k++) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.rms", k);
        uint32_t size;
        void *p = LOADFILE(name, &size);
        if (!p)
            return -1;
        // Track k goes to slot k-1, so 01.rms fills slot 0.
        SYNC_SetLevelTrack(k - 1, p, size);
    }
    uint32_t size;
    void *events = LOADFILE("music.msd", &size);
    if (!events)
        return -1;
    SYNC_SetEvents(events, size);
    // The loading screen is told only once, after every file is in.
    if (LOADING_PROC)
        LOADING_PROC();
    return 0;
}
