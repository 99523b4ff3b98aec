// The show's settings step: resolution, windowed or full screen, vertical sync, sound, texture quality,
// effects quality.
#pragma once

// What the setup dialog hands back; it starts with the dialog widgets' initial states.
struct SHOWCFG_CHOICE {
    int w, h;      // the resolution buttons (full screen only)
    int windowed;  // the "windowed" box
    int vsync;     // the "vertical sync" box
    int nosound;   // the "no sound" box
    int tq;        // texture quality: 0 high, 1 medium, 2 low
    int effects;   // effects quality of live play: 0 auto (adapts), 1 full, 2 fast
};

// The settings' whole state, one object: what the settings step chose, read directly by the show.
struct SHOWCFG_STATE {
    // 32-bit booleans: true is -1.
    int CFG_W = 0, CFG_H = 0, CFG_FS = 0, CFG_NOSOUND = 0, CFG_VSYNC = 0, CFG_TQ = 0, CFG_RATIO = 0;
    int CFG_EFFECTS = 0;  // as SHOWCFG_CHOICE::effects
    // The setup dialog, when one is linked in: shows itself unless "default" is given, edits *choice
    // and returns 0 when accepted (a cancelled dialog ends the process itself). Null: the initial
    // states are taken as they are.
    int (*SHOWCFG_DIALOG)(SHOWCFG_CHOICE *choice) = nullptr;
};
extern SHOWCFG_STATE CFG;

// Back to the values above: nothing chosen, no dialog (for tests).
void SHOWCFG_Reset(void);

// The widgets' initial states: 800 x 600, windowed, vsync on, sound on, texture quality high,
// effects auto.
SHOWCFG_CHOICE SHOWCFG_Defaults(void);

// The settings step; 0 when it completed.
int SHOWCFG(void);
