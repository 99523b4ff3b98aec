#pragma once
// The bright pass and its blur that the dirty-lens and coloured-glow composites both start from.
struct BlurObject;
struct ExposureObject;

// Ends the bright pass; from pass 2 on it is blurred too.
void gfxGlowUnbind(ExposureObject &EXPOSURE, BlurObject &BLUR, float PASS);
// Passes 1 and 2 are drawn on their own (returns true). Otherwise the bright pass goes to unit 0 and
// its blur to unit 1, ready for the composite, and it returns false.
bool gfxGlowEarlyPass(ExposureObject &EXPOSURE, BlurObject &BLUR, float PASS);
// Turns off the first UNITS texture units after a composite, highest first.
void gfxGlowRelease(int UNITS);
