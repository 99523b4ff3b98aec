// Synth voices: each note of the score rendered on its own into its stem buffer.
#pragma once
#include "dsp.h"
#include "score.h"

namespace cmp {

// Adds note n, starting at its grid sample, into the stem buffer (clipped to the buffer's end).
void voice_render(const Note &n, Stereo &stem);

}  // namespace cmp
