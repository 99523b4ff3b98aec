// The setup dialog of the settings step, and the settings it remembers between runs.
#pragma once

#include <cstdint>

#include "show/fw/settings.h"
#include "widgets/wdg.h"

// Item ids of the setup dialog file.
enum {
    SETUP_RES_FIRST = 101,  // 101..110: the resolutions of SETUP_RESOLUTIONS
    SETUP_RES_LAST = 110,
    SETUP_TQ_HIGH = 115,       // 115..117: texture quality high, medium, low
    SETUP_EFFECTS_AUTO = 125,  // 125..127: effects auto, full, fast
    SETUP_NOSOUND = 120,
    SETUP_VSYNC = 121,
    SETUP_WINDOWED = 122,
    SETUP_START = 1000
};
extern const int SETUP_RESOLUTIONS[10][2];
// Text colours (r, g, b, a) of the resolutions the display offers and of those it does not.
extern const uint8_t SETUP_TEXT_ENABLED[4], SETUP_TEXT_DISABLED[4];

// The engine's helpers for a dialog file: loaded with its default callback (null, logged, when the
// file is missing or has no window), and run until CFG_QUIT is set.
wdgList *DLG_Load(const char *file, wdg_callback_t callback);
void DLG_Run(wdgList *set);

// Where the chosen settings are kept: a new string (SYS_MemFree), or null.
char *SETUP_File(void);
// The remembered settings over *choice; false, with *choice untouched and a log line, when there are
// none or they do not make sense.
bool SETUP_Recall(SHOWCFG_CHOICE *choice);
// Keeps *choice for the next run; false (logged) when it cannot be written.
bool SETUP_Remember(const SHOWCFG_CHOICE &choice);

// Enables the resolutions the display offers in 32-bit colour and disables the others, each with its
// text colour.
void SETUP_OfferModes(wdgList *set);
// The dialog's state from a choice, and the choice the dialog shows.
void SETUP_Apply(wdgList *set, const SHOWCFG_CHOICE &choice);
SHOWCFG_CHOICE SETUP_Read(wdgList *set, const SHOWCFG_CHOICE &before);

// The settings step's dialog: with "default" it leaves the defaults as they are; else it shows the
// dialog with the remembered settings, returns 0 with *choice when accepted and ends the process
// (status 0) when cancelled. Where no dialog can be shown, the remembered settings are used.
int SETUP_Dialog(SHOWCFG_CHOICE *choice);
