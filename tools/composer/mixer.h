// Master bus: loudness measurement (ITU-R BS.1770 with gating), look-ahead limiter, normalisation.
#pragma once
#include "dsp.h"

namespace cmp {

// Integrated loudness in LUFS of samples [from, to) of a stereo buffer; -inf-like -200 when silent.
double loudness_lufs(const Stereo &s, size_t from, size_t to);
inline double loudness_lufs(const Stereo &s)
{
    return loudness_lufs(s, 0, s.size());
}

// Peak limiter with look-ahead: no sample nor half-sample estimate exceeds `ceiling` (linear).
void limiter_run(Stereo &s, float ceiling);

struct MasterStats {
    double gain_db;  // make-up gain before the limiter
    double lufs;     // integrated loudness after limiting
    double peak_db;  // sample peak after limiting
};

// Scales and limits the mix so its integrated loudness is `target` LUFS under the ceiling (dBFS).
MasterStats master_finish(Stereo &mix, double target_lufs, double ceiling_db);

}  // namespace cmp
