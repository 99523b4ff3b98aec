// Offline renders: "-snapshot MS FILE", "-snapshots LIST DIR" and "-frames FPS DIR" ("-from MS", "-to MS"),
// drawn without waiting in real time into PNG files.
#pragma once

// Remembers the folder the demo was started in, before the start-up moves to the executable's.
void SHOW_KeepStartDir(void);
// One whole frame at show time MS as the frame loop draws it, finished by the renderer (glFinish).
void SHOW_DrawFrameAt(int ms);
// The same for a picture that is kept: a frame far from the previous one is drawn twice, so effects
// that lag one frame behind are settled.
void SHOW_RenderAt(int ms);
// Runs the offline render named on the command line and sets *exitCode (0, 1 when a file cannot be
// written, 2 for a bad switch value); false when none was asked for.
bool SHOW_OFFLINE(int *exitCode);
