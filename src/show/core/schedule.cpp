/*
 * Finds the scene entry for a pattern by a linear search of a fixed table, and derives each
 * frame's overlay times from TIME2. These are a drum flash from TRACK10, one elapsed time for each
 * flash start already passed, and a late overlay from 380000 on.
 */
#include "show/core/schedule.h"

// Entries cover patterns 0 to 37 in order with no gaps, but SCENE is not in that order: patterns
// 28..29 play scene 12 after scenes 13..15.
const SCHEDULE_ENTRY SCHEDULE[SCHEDULE_SCENES] = {
    {0, 1, 1, -1, CHAIN_A, "part01"},        {2, 2, 2, 20000, CHAIN_A, "part02"},
    {3, 3, 3, 30000, CHAIN_A, "part03"},     {4, 4, 4, 40000, CHAIN_A, "part04"},
    {5, 5, 5, 50000, CHAIN_A, "part05"},     {6, 9, 6, -1, CHAIN_A, "part06"},
    {10, 13, 7, 100000, CHAIN_B, "part07"},  {14, 15, 8, -1, CHAIN_B, "part08"},
    {16, 19, 9, -1, CHAIN_B, "part09"},      {20, 23, 10, 200000, CHAIN_C, "part10"},
    {24, 24, 11, 240000, CHAIN_D, "part11"}, {25, 25, 13, 250000, CHAIN_D, "part13"},
    {26, 26, 14, 260000, CHAIN_D, "part14"}, {27, 27, 15, 270000, CHAIN_D, "part15"},
    {28, 29, 12, 0, CHAIN_D, "part12"},      {30, 33, 17, 0, CHAIN_D, "part17"},
    {34, 37, 16, 340000, CHAIN_D, "part16"},
};

// The start of pattern 28 has no flash.
const int FLASH_STARTS[SCHEDULE_FLASHES] = {60000,  100000, 140000, 160000, 200000, 240000,
                                            250000, 260000, 270000, 300000, 340000, 380000};

const SCHEDULE_ENTRY *SCHEDULE_Find(int PATTERN)
{
    for (const SCHEDULE_ENTRY &e : SCHEDULE)
        if (PATTERN >= e.FIRST && PATTERN <= e.LAST)
            return &e;
    return nullptr;
}

void SCHEDULE_Overlays(int TIME2, float TRACK10, OVERLAY_TIMES *OUT)
{
    OUT->DRUMFLASH = TRACK10 * TRACK10 * 1000;
    OUT->FLASHES = 0;
    // FLASH_STARTS is ascending, so the passed starts fill FLASH from index 0. With TIME2 = 150000
    // this gives FLASHES = 3, with times 90000, 50000 and 10000; a start equal to TIME2 does not
    // count yet.
    for (int s : FLASH_STARTS)
        if (TIME2 > s)
            OUT->FLASH[OUT->FLASHES++] = (float)(TIME2 - s);
    OUT->KERET = 0;
    OUT->VEGEA_ON = TIME2 > 380000;
    OUT->VEGEA = OUT->VEGEA_ON ? (TIME2 - 380000) / 5.0f : 0;
}
