// The show's settings step: resolution, windowed or full screen, vertical sync, sound, texture quality.
#pragma once

// 32-bit booleans: true is -1.
extern int CFG_W, CFG_H, CFG_FS, CFG_NOSOUND, CFG_VSYNC, CFG_TQ, CFG_RATIO;

// What the setup dialog hands back; it starts with the dialog widgets' initial states.
struct SHOWCFG_CHOICE {
    int w, h;      // the resolution buttons (full screen only)
    int windowed;  // the "windowed" box
    int vsync;     // the "vertical sync" box
    int nosound;   // the "no sound" box
    int tq;        // texture quality: 0 high, 1 medium, 2 low
};

// The setup dialog, when one is linked in: shows itself unless "default" is given, edits *choice
// and returns 0 when accepted (a cancelled dialog ends the process itself). Null: the initial
// states are taken as they are.
extern int (*SHOWCFG_DIALOG)(SHOWCFG_CHOICE *choice);

// The widgets' initial states: 800 x 600, windowed, vsync on, sound on, texture quality high.
SHOWCFG_CHOICE SHOWCFG_Defaults(void);

// The settings step; 0 when it completed.
int SHOWCFG(void);
