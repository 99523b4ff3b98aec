// Output encoders: Ogg Vorbis for the show, 16-bit WAVE for previewing.
#pragma once
#include <string>

#include "dsp.h"

namespace cmp {

constexpr int kOggSerial = 0x4F525631;  // fixed so every build writes the same bytes

// VBR Ogg Vorbis, stereo 44 100 Hz, from float samples in [-1, 1]. False with a message on failure.
bool encode_vorbis(const std::string &path, const Stereo &s, float quality, std::string &error);

// 16-bit stereo WAVE. Like every writer here, the file is replaced whole or not at all; false on
// failure (SYS_FileSaveWhy: why).
bool encode_wav(const std::string &path, const Stereo &s);

}  // namespace cmp
