// Independent measurements of decoded audio for the tests: ITU-R BS.1770 loudness and true peak.
#pragma once
#include <vector>

namespace audio_check {

// Integrated loudness (LUFS) with the absolute (-70) and relative (-10 LU) gates; stereo, any rate.
double integrated_lufs(const std::vector<float> &left, const std::vector<float> &right, int rate);

// True peak in dBTP estimated by 4x oversampling (only around samples within 6 dB of the sample peak).
double true_peak_db(const std::vector<float> &left, const std::vector<float> &right);

}  // namespace audio_check
