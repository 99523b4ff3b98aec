#pragma once
// Effects quality: how the glow composites (lens dirt, coloured glow) blur their bright pass.
// Full runs every pass at window size; fast blurs at half the size each way with one Gaussian pass
// per axis of the same radius in window pixels, and draws the glow's streak at that size too, for
// software rasterisers. The effect objects read the setting when they are created.

enum GfxQuality { GFX_QUALITY_FULL = 0, GFX_QUALITY_FAST = 1 };

// The setting effect objects created from now on follow; full until changed.
void gfxSetQuality(GfxQuality Q);
GfxQuality gfxGetQuality();

// "full" or "fast".
const char *gfxQualityName(GfxQuality Q);
// TEXT "full" or "fast" (any case) into Q; false, Q untouched, for anything else or null.
bool gfxQualityParse(const char *TEXT, GfxQuality *Q);
// Fast when RENDERER (the GL renderer string) names a software rasteriser: llvmpipe, softpipe or
// swrast; then *MATCH (when given) is that name, else null. A null RENDERER counts as hardware.
GfxQuality gfxQualityForRenderer(const char *RENDERER, const char **MATCH);

// Whether a full-quality blur on a software rasteriser may pass only over the box of lit pixels
// (on until turned off). Off, every pass covers its target as on a GPU: the bench counts so.
void gfxSetLitBoxShortcut(bool ON);
bool gfxLitBoxShortcut();
