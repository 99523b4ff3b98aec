/*
 * Helpers for audio tests that build inputs and compare what a wave-file output produced against a
 * reference. They can synthesise a stereo chirp, cut one Ogg page out of a stream, decode a file
 * through Vorbis_Read while counting holes, and read the samples of a RIFF/WAVE file. segments
 * finds the stretches of the output that match the reference frame for frame. joined merges
 * stretches that continue without a break in the reference and reports the widest insertion
 * between them. All sample data is interleaved 16-bit stereo unless a function says otherwise.
 */
#include "fss_probe.h"

#include "audio/vorbis.h"
#include "read_file.h"

#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string waveConf(const std::string &wave, const std::string &channels)
{
    // The config text selects the wave driver at 44100 Hz int16 with the given channel count, and
    // turns off dither, the limiter and HRTF.
    return "[general]\ndrivers = wave\nfrequency = 44100\nchannels = " + channels +
           "\nsample-type = int16\n"
           "dither = false\noutput-limiter = false\nhrtf = false\n[wave]\nfile = " +
           wave + "\n";
}

std::vector<int16_t> leftOnly(const std::vector<int16_t> &stereo)
{
    // Takes the even-indexed samples; a trailing odd sample is dropped.
    std::vector<int16_t> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); i++)
        mono[i] = stereo[i * 2];
    return mono;
}

// Returns stereo input unchanged when the output is stereo. Otherwise each frame becomes one
// value, written to both channels. Stereo input is summed, and mono input is used as is. monoGain
// scales the value only when outChannels is 2, and the result is clamped. Example: mono 1000 with
// gain 0.5 and stereo output gives 500 on both channels. Stereo 20000+20000 with mono output gives
// 32767.
std::vector<int16_t> asHeard(const std::vector<int16_t> &pcm, int channels, int outChannels, double monoGain)
{
    if (channels == outChannels && channels == 2)
        return pcm;
    size_t frames = pcm.size() / (size_t)channels;
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; i++) {
        long v = channels == 2 ? (long)pcm[i * 2] + pcm[i * 2 + 1] : pcm[i];
        if (outChannels == 2)
            v = std::lrint(monoGain * (double)v);
        out[i * 2] = out[i * 2 + 1] = (int16_t)std::clamp(v, -32768L, 32767L);
    }
    return out;
}

int peak(const std::vector<int16_t> &pcm)
{
    int p = 0;
    for (int16_t s : pcm)
        p = std::max(p, std::abs((int)s));
    return p;
}

std::vector<int16_t> chirp(int frames)
{
    std::vector<int16_t> s((size_t)frames * 2);
    double phase = 0;
    for (int i = 0; i < frames; i++) {
        // The frequency rises from 200 Hz by 2000 Hz per second of frames at 44100 Hz.
        phase += 2 * M_PI * (200 + 2000.0 * i / 44100) / 44100;
        // The left channel peaks at 12000 and the right at 5000 in magnitude, both well inside the
        // int16 range.
        s[(size_t)i * 2] = (int16_t)std::lrint(9000 * std::sin(phase) + 3000);
        s[(size_t)i * 2 + 1] = (int16_t)std::lrint(7000 * std::sin(1.5 * phase) - 2000);
    }
    return s;
}

std::vector<uint8_t> withoutPage(const std::vector<uint8_t> &ogg)
{
    std::vector<size_t> pages;
    // Every occurrence of "OggS" counts as a page start.
    for (size_t i = 0; i + 4 <= ogg.size(); i++)
        if (std::memcmp(&ogg[i], "OggS", 4) == 0)
            pages.push_back(i);
    // Two header pages, then audio: drop the one in the middle of the audio.
    if (pages.size() < 5)
        return ogg;
    // Skips the first two pages and removes the middle page of the rest. Example: with 10 pages,
    // drop is 2 + 8/2 = 6, so the bytes from pages[6] up to pages[7] go. With the minimum of 5
    // pages, drop is 3 and pages[4] still exists.
    size_t drop = 2 + (pages.size() - 2) / 2;
    std::vector<uint8_t> out(ogg.begin(), ogg.begin() + (long)pages[drop]);
    out.insert(out.end(), ogg.begin() + (long)pages[drop + 1], ogg.end());
    return out;
}

std::vector<int16_t> refereeDecode(const std::string &path, int *holes)
{
    std::vector<int16_t> pcm;
    *holes = 0;
    Vorbis_t *v = Vorbis_Open(path.c_str());
    if (!v)
        return pcm;
    char buf[4096];
    // A hole is counted and reading goes on. Any other negative result ends the decode, and 0
    // means end of stream. got counts bytes, so got / 2 samples are appended.
    for (int got; (got = Vorbis_Read(v, buf, sizeof buf)) != 0;) {
        if (got == OV_HOLE) {
            ++*holes;
            continue;
        }
        if (got < 0)
            break;
        const int16_t *s = (const int16_t *)buf;
        pcm.insert(pcm.end(), s, s + got / 2);
    }
    Vorbis_Close(v);
    return pcm;
}

static uint32_t le32(const uint8_t *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

std::vector<int16_t> readWave(const std::string &path)
{
    std::vector<uint8_t> b = ReadBytes(path);
    std::vector<int16_t> out;
    if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
        return out;
    int channels = 2;
    // Walks RIFF chunks from byte 12. Each chunk body is padded to an even length, and the channel
    // count is read at byte 10 of a fmt chunk. If no fmt chunk comes before data, the samples are
    // taken as stereo.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t len = le32(&b[at + 4]);
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 12 <= b.size())
            channels = b[at + 10] | b[at + 11] << 8;
        if (std::memcmp(&b[at], "data", 4) == 0) {
            // The data length is clipped to the bytes actually present after the chunk header.
            size_t n = std::min<size_t>(len, b.size() - at - 8) / 2;
            out.resize(n);
            std::memcpy(out.data(), &b[at + 8], n * 2);
            // asHeard with 1 and 1 widens mono into stereo frames at unit gain, so callers always
            // receive stereo.
            return channels == 1 ? asHeard(out, 1, 1, 1.0) : out;
        }
        at += 8 + len + (len & 1);
    }
    return out;
}

namespace {

// Two frames match when each channel differs by at most TOLERANCE.
const int WINDOW = 64;  // frames that must agree to place a stretch
const int TOLERANCE = 1;

bool same(const std::vector<int16_t> &out, size_t i, const std::vector<int16_t> &ref, size_t q)
{
    return std::abs(out[i * 2] - ref[q * 2]) <= TOLERANCE && std::abs(out[i * 2 + 1] - ref[q * 2 + 1]) <= TOLERANCE;
}

bool silent(const std::vector<int16_t> &out, size_t i)
{
    return out[i * 2] == 0 && out[i * 2 + 1] == 0;
}

// Where in `ref` the window of output at `i` comes from, or npos.
size_t place(const std::vector<int16_t> &out, size_t i, const std::vector<int16_t> &ref)
{
    size_t outFrames = out.size() / 2, refFrames = ref.size() / 2;
    if (i + WINDOW > outFrames)
        return std::string::npos;
    // Searches the reference from its start and returns the first offset where all WINDOW frames
    // match. Each call scans the whole reference, so a search costs up to outFrames × refFrames
    // comparisons.
    for (size_t q = 0; q + WINDOW <= refFrames; q++) {
        int k = 0;
        while (k < WINDOW && same(out, i + k, ref, q + k))
            k++;
        if (k == WINDOW)
            return q;
    }
    return std::string::npos;
}

}  // namespace

// Silent frames and frames that cannot be placed are stepped over one at a time. at is the output
// frame and from is the reference frame of each stretch found.
std::vector<Segment> segments(const std::vector<int16_t> &out, const std::vector<int16_t> &ref)
{
    std::vector<Segment> segs;
    size_t outFrames = out.size() / 2, refFrames = ref.size() / 2;
    size_t i = 0;
    while (i < outFrames) {
        if (silent(out, i)) {
            i++;
            continue;
        }
        size_t q = place(out, i, ref);
        if (q == std::string::npos) {
            i++;
            continue;
        }
        // Quiet frames at the start of a stretch look like silence: take them back.
        size_t floor = segs.empty() ? 0 : segs.back().at + segs.back().len;
        // Walks back over matching frames but never past the end of the previous stretch, so
        // stretches never overlap in the output.
        while (i > floor && q > 0 && same(out, i - 1, ref, q - 1))
            i--, q--;
        Segment s{i, q, 0};
        // Extends forward until the first mismatch or the end of either signal.
        while (i < outFrames && q < refFrames && same(out, i, ref, q))
            i++, q++, s.len++;
        segs.push_back(s);
    }
    return segs;
}

// Merges a stretch into the previous run when its reference start continues that run exactly. The
// output frames between the two are recorded as a gap. Example: runs {at 0, from 0, len 1000} and
// {at 1200, from 1000, len 500} merge into one run of 1500 frames with a gap of 200. A jump in the
// reference starts a new run instead.
std::vector<Segment> joined(const std::vector<Segment> &s, size_t *gap)
{
    std::vector<Segment> runs;
    size_t widest = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (i > 0 && s[i].from == runs.back().from + runs.back().len) {
            widest = std::max(widest, s[i].at - (s[i - 1].at + s[i - 1].len));
            runs.back().len += s[i].len;
        } else {
            runs.push_back(s[i]);
        }
    }
    if (gap)
        *gap = widest;
    return runs;
}

// Returns true when every frame from frame to the end is zero in both channels, and also when
// frame is already past the end.
bool silentAfter(const std::vector<int16_t> &out, size_t frame)
{
    for (size_t i = frame; i < out.size() / 2; i++)
        if (!silent(out, i))
            return false;
    return true;
}
