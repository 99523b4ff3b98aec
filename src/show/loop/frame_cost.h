// The live frames' cost and the frame log. The cost of a frame is the GPU time of its drawing by timer
// queries (GL_ARB_timer_query), read some frames later so that nothing waits for the GPU, or where the
// driver has none the time until glFinish returns; it feeds the adaptation (show/core/adapt.h). The
// frame log ("-frame-log FILE") gets one CSV row per frame, "show_ms,frame_ms,scale,quality", where
// frame_ms is the wall time from one buffer swap to the next; rows are kept in a fixed buffer and
// written in blocks, the file put in place whole at the end.
#pragma once

// Checks before anything is built that the frame log LOG_PATH (null: none) can be written: 0, or 1
// after a message on standard error.
int SHOW_FrameLogCheck(const char *LOG_PATH);

// Before the first live frame, with the GL context current. LOG_PATH: the frame log, or null for none.
// 0, or 1 after a message on standard error when the log cannot be started.
int SHOW_FrameCostStart(const char *LOG_PATH);

// Around one frame's drawing: Begin before anything is drawn, End once all of it is, before the swap.
void SHOW_FrameCostBegin(void);
void SHOW_FrameCostEnd(void);

// Right after the swap of the frame at show time SHOW_MS (its pattern still in CLOCK): the adaptation
// gets the cost, and whether the frame started another scene; the log gets its row.
void SHOW_FrameCostSwapped(int SHOW_MS);

// After the last frame: the rest of the log, the file put in place. 0, or 1 after a message on
// standard error (the old file, if any, untouched). The queries are released.
int SHOW_FrameCostDone(void);
