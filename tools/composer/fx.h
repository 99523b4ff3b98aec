// Whole-buffer effects: tempo delay, chorus, reverb, high-pass, ducking and the rhythmic gate.
#pragma once
#include <vector>

#include "dsp.h"

namespace cmp {

// Ping-pong delay mixed into the buffer; delay in samples, feedback 0..1, wet level.
void fx_pingpong(Stereo &s, int delay, float feedback, float wet);

// Linear-interpolated read of a ring buffer d samples (0 < d < size) behind write position w (< size).
float fx_tap(const std::vector<float> &b, size_t w, float d);

// Two modulated short delays (left and right out of phase) for width.
void fx_chorus(Stereo &s, float wet);

// Second-order high-pass on both channels.
void fx_highpass(Stereo &s, float hz);

// Multiplies each channel by (1 - depth * env).
void fx_duck(Stereo &s, const std::vector<float> &env, float depth);

// Sidechain envelope from trigger samples: 1 at each trigger, falling back to 0.
std::vector<float> fx_duck_envelope(const std::vector<int64_t> &triggers, size_t length);

// Sixteenth-note chopping gate over the sample range [from, to).
void fx_gate(Stereo &s, int64_t from, int64_t to, const char *pattern16);

// Plate-like stereo reverb of a mono send; returns the wet signal added into out.
void fx_reverb(const std::vector<float> &send, Stereo &out, float wet);

}  // namespace cmp
