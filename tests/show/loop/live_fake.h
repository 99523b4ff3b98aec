// A clock and a music player for driving the transport by hand: the clock moves only when a test says
// so (and not while held), the music keeps a list of what it was told.
#pragma once

#include "show/loop/transport.h"

#include <cstdint>
#include <string>
#include <vector>

struct FakeShow {
    static inline int64_t clock = 0;
    static inline bool held = false;
    static inline uint32_t wall = 0;
    static inline std::vector<std::string> music;

    // Real time passing: the clock runs unless held, the wall clock always.
    static void pass(int ms)
    {
        if (!held)
            clock += ms;
        wall += (uint32_t)ms;
    }
    static void start(int offset = 0)
    {
        clock = 0;
        held = false;
        wall = 100000;
        music.clear();
        TRANSPORT_Init({[] { return (uint32_t)clock; }, [](int ms) { clock -= ms; }, [] { held = !held; },
                        [](uint32_t ms) { music.push_back("play " + std::to_string(ms)); },
                        [] { music.push_back("stop"); }, [] { return wall; }},
                       offset);
    }
};
