// Helpers for the sound-system tests: OpenAL Soft's wave-file output, a music with no repeats,
// the reader as referee, and the output cut into stretches of the music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void writeFile(const std::string &path, const std::string &bytes);
// An OpenAL Soft configuration that writes 44100 Hz 16-bit sound of `channels` ("stereo" or "mono"),
// unaltered, to `wave`.
std::string waveConf(const std::string &wave, const std::string &channels = "stereo");
// Stereo frames of a rising tone, left and right apart: no stretch of it repeats.
std::vector<int16_t> chirp(int frames);
// The Ogg stream without one of its audio pages, neither the first nor the last: a hole for the decoder.
std::vector<uint8_t> withoutPage(const std::vector<uint8_t> &ogg);
// Interleaved samples as the Vorbis reader decodes the file; holes skipped and counted.
std::vector<int16_t> refereeDecode(const std::string &path, int *holes);
// The samples of a 16-bit wave file as stereo frames, a mono file's samples doubled (empty when it is
// not one).
std::vector<int16_t> readWave(const std::string &path);
// The left channel of stereo frames: a mono music.
std::vector<int16_t> leftOnly(const std::vector<int16_t> &stereo);
// What an output of `outChannels` plays of `pcm` (`channels` interleaved), as stereo frames: a mono
// output the sum of the channels, a stereo one a mono music on both sides at `monoGain`.
std::vector<int16_t> asHeard(const std::vector<int16_t> &pcm, int channels, int outChannels, double monoGain);
// The largest magnitude of the samples.
int peak(const std::vector<int16_t> &pcm);

// A stretch of output: frames `at` .. `at + len` of the output are frames `from` .. of the music.
struct Segment {
    size_t at, from, len;
};
// The output cut into stretches of `ref`, in output order; silence between them is skipped.
std::vector<Segment> segments(const std::vector<int16_t> &out, const std::vector<int16_t> &ref);
// Stretches that go on where the one before stopped in the music, joined across the silence
// between them: a queue that ran dry on a busy machine delays the music but loses nothing.
// `len` of a joined stretch counts music frames; the longest silence inside one goes to `*gap`.
std::vector<Segment> joined(const std::vector<Segment> &s, size_t *gap = nullptr);
bool silentAfter(const std::vector<int16_t> &out, size_t frame);
