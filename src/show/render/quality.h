// The show's effects quality: "-quality full|fast" when given, else fast on a software rasteriser
// (the GL renderer names llvmpipe, softpipe or swrast) and full otherwise; offline renders follow that
// choice. Live play adapts unless "-quality" fixes it ("auto", the default): it keeps the lens dirt
// and glow of both qualities and the frame body puts the one in use under the chains, with the
// render scale of the moment ("-scale N" fixes it).
#pragma once

#include "gfx/quality.h"

// Checks "-quality" and "-scale" before anything opens: 0, or 2 after a message on standard error when
// a value is missing or bad (quality: auto, full or fast; scale: a percent from 50 to 100).
int SHOW_QualitySwitch(void);

// With the GL context current and before the effect objects are created: sets the quality they
// are created with and logs the choice once ("[gfx] effects quality fast (llvmpipe)").
void SHOW_ChooseQuality(void);

// Live play, once the effect objects exist: starts the adaptation (show/core/adapt.h) for a display
// of REFRESH_HZ (0 unknown) with the switches' settings, else the setup dialog's EFFECTS (0 auto,
// 1 full, 2 fast) and, when the quality may change, makes the lens dirt and glow of the other
// quality beside the show's. 0, or -1 when those cannot be made (the quality then stays).
int SHOW_LiveRenderStart(int REFRESH_HZ, int EFFECTS);

// For the frame body: puts the effects of the adaptation's quality under the chains (when both
// exist) and sets the render scale for the scene and its chain; SHOW_LiveRenderEnd puts the scale
// back to whole targets for what is drawn at output size. Nothing happens unless live play adapts.
void SHOW_LiveRenderBegin(void);

// The lens dirt and glow of the quality not in use, made beside the show's own (after the effect
// objects, with their size): live play and the bench, which runs both. false when they cannot be made.
bool SHOW_MakeOtherQuality(void);
// Puts the set of quality Q under the chains (nothing when Q is in use or the other set was not made);
// the point sprites follow.
void SHOW_UseQuality(GfxQuality Q);
void SHOW_LiveRenderEnd(void);
