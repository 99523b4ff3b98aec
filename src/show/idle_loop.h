// Black frames in the 16:9 band until Escape or a close request: the show's loop before it has scenes.
#pragma once

// Returns when WM_QUIT is set.
void SHOWIDLE(void);

// Height of the 16:9 band in a window of the given width, and its offset from the bottom.
int BANDHEIGHT(int window_w);
int BANDOFFSET(int window_h, int band_h);
