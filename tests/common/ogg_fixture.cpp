/*
 * Encodes interleaved 16-bit PCM into an in-memory Ogg Vorbis stream at VBR quality 0.4, and makes
 * sine tones to feed it. encodeOgg first puts the three header packets on pages of their own. It
 * then feeds the encoder up to 1024 frames at a time as floats and passes each finished block
 * through the bitrate manager into the Ogg stream. A final zero-length write makes the encoder
 * emit its end-of-stream packet, which stops the loop. drain appends each ready page, header then
 * body, to the output.
 */
#include "ogg_fixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>

// With flush set, every pending packet goes out, even on a part-filled page; without it only the
// pages pageout reports as complete leave.
static void drain(ogg_stream_state *os, std::vector<uint8_t> &out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

std::vector<uint8_t> encodeOgg(const std::vector<int16_t> &pcm, int channels, int rate)
{
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // An empty result means the encoder refused this channel count and rate.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0)
        return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x0cafe);  // fixed serial: the same bytes on every run

    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    // Flushing here keeps the headers on their own pages, ahead of any audio page.
    drain(&os, out, true);

    // A trailing partial frame is dropped: 5 samples in stereo give 2 frames.
    size_t frames = pcm.size() / channels, at = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min<size_t>(1024, frames - at);
        // Writing 0 frames tells the encoder the input is over, so its last packet carries e_o_s,
        // which ends the outer loop.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buf = vorbis_analysis_buffer(&vd, (int)n);
            for (size_t i = 0; i < n; i++)
                for (int c = 0; c < channels; c++)
                    buf[c][i] = pcm[(at + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, (int)n);
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                drain(&os, out, false);
                if (op.e_o_s)
                    eos = true;
            }
        }
    }
    // Pushes out the last, part-filled page, which pageout alone would hold back.
    drain(&os, out, true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<int16_t> sine(int frames, int channels, int rate, double hz, double amp)
{
    std::vector<int16_t> s((size_t)frames * channels);
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            s[(size_t)i * channels + c] = (int16_t)std::lrint(amp * std::sin(2 * M_PI * hz * i / rate));
    return s;
}
