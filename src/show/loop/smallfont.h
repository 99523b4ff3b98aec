// The built-in 4 x 6 texel font of the debug overlay: a 288-byte table turned into a 64 x 64 texture.
#pragma once

#include <cstdint>

#include "show/loop/loop_state.h"

extern const uint8_t SMALLFONTS[288];

// 255 when bit BIT of byte MELYIK of the table is set, else 0.
uint8_t GETSMALLFONT(int MELYIK, int BIT);
// The 64 x 64 luminance texels of the font texture.
void SMALLFONT_Texels(uint8_t out[4096]);
// Font cell of a character: code - 32, and the blank cell 0 outside 32 .. 127.
int SMALLFONT_Cell(unsigned char c);

// GL side: build MINIFONTTXT, draw characters and texts in device coordinates or character cells.
void SMALLFONT_Build();
void DRAWSMALLCHAR(char C, float X, float Y, bool PIXEL);
void DRAWSMALLSTRING(const char *S, float X, float Y, bool PIXEL);
