// Offline renders: "-snapshot MS FILE", "-snapshots LIST DIR", "-frames FPS DIR" ("-from MS", "-to MS") and
// "-video FILE", drawn without waiting in real time into PNG files or a video.
#pragma once

#include <cstdint>
#include <vector>

// Remembers the folder the demo was started in, before the start-up moves to the executable's; the
// remote control's snapshots take relative files from it too.
void SHOW_KeepStartDir(void);
// That folder ("" before it was kept).
const char *SHOW_StartDir(void);
// One whole frame at show time MS as the frame loop draws it, finished by the renderer (glFinish).
void SHOW_DrawFrameAt(int ms);
// The same for a picture that is kept: a frame far from the previous one is drawn twice, so effects
// that lag one frame behind are settled.
void SHOW_RenderAt(int ms);
// The picture of the frame just drawn (its box in the window, without bars), RGB, bottom row first.
void SHOW_ReadBand(std::vector<uint8_t> &rgb);
// The K-th argument after switch NAME, a relative path taken from the folder the demo was started in;
// null when absent.
const char *SHOW_PathArg(const char *name, int k);
// The integer value of switch NAME, FALLBACK when it is absent.
int SHOW_IntSwitch(const char *name, int fallback);
// True when the command line asks for an offline render.
bool SHOW_OfflineAsked(void);
// Runs the offline render named on the command line and sets *exitCode (0, 1 when a file cannot be
// written, 2 for a bad switch value); false when none was asked for.
bool SHOW_Offline(int *exitCode);
