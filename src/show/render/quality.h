// The show's effects quality: "-quality full|fast" when given, else fast on a software rasteriser
// (the GL renderer names llvmpipe, softpipe or swrast) and full otherwise. The live show and every
// offline mode follow the same choice.
#pragma once

// Checks "-quality" before anything opens: 0, or 2 after a message on standard error when its value
// is missing or neither full nor fast.
int SHOW_QualitySwitch(void);

// With the GL context current and before the effect objects are created: sets the quality they
// are created with and logs the choice once ("[gfx] effects quality fast (llvmpipe)").
void SHOW_ChooseQuality(void);
