// Which scene runs in which pattern, through which post-processing chain, and the overlay times.
#pragma once

enum SHOW_CHAIN { CHAIN_NONE, CHAIN_A, CHAIN_B, CHAIN_C, CHAIN_D };

struct SCHEDULE_ENTRY {
    int FIRST, LAST;  // patterns
    int SCENE;        // n of partNN
    int START;        // subtracted from TIME2 to give TIME3; -1 when the scene does not use TIME3
    SHOW_CHAIN CHAIN;
    const char *NAME;
};

enum { SCHEDULE_SCENES = 17, SCHEDULE_FLASHES = 12 };
extern const SCHEDULE_ENTRY SCHEDULE[SCHEDULE_SCENES];
// TIME2 values of the scene changes that flash.
extern const int FLASH_STARTS[SCHEDULE_FLASHES];

// The entry of PATTERN, or null (pattern 38 on: no scene, only the overlays).
const SCHEDULE_ENTRY *SCHEDULE_Find(int PATTERN);

// The overlays of one frame and the times on their own timelines, in drawing order.
struct OVERLAY_TIMES {
    float DRUMFLASH;
    int FLASHES;                    // how many flashes are drawn
    float FLASH[SCHEDULE_FLASHES];  // in FLASH_STARTS order
    float KERET;
    bool VEGEA_ON;
    float VEGEA;
};
void SCHEDULE_Overlays(int TIME2, float TRACK10, OVERLAY_TIMES *OUT);
