// Encodes PCM to an Ogg Vorbis file in memory for tests.
#pragma once

#include <cstdint>
#include <vector>

// interleaved 16-bit samples, `channels` per frame
std::vector<uint8_t> encodeOgg(const std::vector<int16_t> &pcm, int channels, int rate);
// a sine of `hz` at amplitude `amp` on every channel
std::vector<int16_t> sine(int frames, int channels, int rate, double hz, double amp);
