/*
 * Writes the rendered stereo buffer as Ogg Vorbis or as 16-bit WAVE, both through SYS_FileSave.
 * The Vorbis path first writes the three header packets. It then feeds samples in chunks and
 * drains the encoder's blocks into packets and pages until the end-of-stream page appears. Errors
 * come back as false, with a message for Vorbis.
 */
#include "encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/file_save.h"

namespace cmp {

namespace {

bool write_page(SYS_FileSave_t *f, const ogg_page &pg)
{
    // A page is its header followed by its body, and both writes must succeed.
    return SYS_FileSaveWrite(f, pg.header, (size_t)pg.header_len) == 0 &&
           SYS_FileSaveWrite(f, pg.body, (size_t)pg.body_len) == 0;
}

}  // namespace

bool encode_vorbis(const std::string &path, const Stereo &s, float quality, std::string &error)
{
    SYS_FileSave_t *f = SYS_FileSaveBegin(path.c_str());
    if (!f) {
        error = std::string("cannot write ") + SYS_FileSaveWhy();
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    // On failure, the info struct is cleared and the save is cancelled before returning.
    if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        SYS_FileSaveCancel(f);
        error = "vorbis encoder set-up failed";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "orvelle");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, kOggSerial);

    bool ok = true;
    ogg_packet hp, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &hp, &hc, &hcode);
    ogg_stream_packetin(&os, &hp);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page pg;
    // Flushing puts the headers on their own pages, so the audio starts on a fresh page as Ogg
    // Vorbis requires.
    while (ogg_stream_flush(&os, &pg))
        ok = ok && write_page(f, pg);

    const size_t chunk = 4096;
    size_t pos = 0, n = s.size();
    bool eos = false;
    while (!eos) {
        // Once every sample has been fed, take is 0 and wrote(0) marks the end of input. The
        // encoder then emits its last packets and an end-of-stream page, which ends the loop.
        size_t take = std::min(chunk, n - pos);
        if (take == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buf = vorbis_analysis_buffer(&vd, (int)take);
            // The encoder's buffer is planar, one array per channel.
            std::copy(s.l.begin() + (long)pos, s.l.begin() + (long)(pos + take), buf[0]);
            std::copy(s.r.begin() + (long)pos, s.r.begin() + (long)(pos + take), buf[1]);
            vorbis_analysis_wrote(&vd, (int)take);
            pos += take;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &pg)) {
                    ok = ok && write_page(f, pg);
                    if (ogg_page_eos(&pg))
                        eos = true;
                }
            }
        }
    }
    // The encoder structures are torn down in the reverse order of their setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // A failed encode cancels the save instead of ending it.
    if (!ok) {
        SYS_FileSaveCancel(f);
        error = "cannot encode " + path;
        return false;
    }
    if (SYS_FileSaveEnd(f) != 0) {
        error = std::string("cannot write ") + SYS_FileSaveWhy();
        return false;
    }
    return true;
}

bool encode_wav(const std::string &path, const Stereo &s)
{
    // Each frame is 4 bytes: two 16-bit channels.
    uint32_t data = (uint32_t)(s.size() * 4);
    std::vector<uint8_t> out;
    out.reserve(44 + data);
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; k++)
            out.push_back((uint8_t)(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back((uint8_t)v);
        out.push_back((uint8_t)(v >> 8));
    };
    auto tag = [&](const char *t) {
        for (int k = 0; k < 4; k++)
            out.push_back((uint8_t)t[k]);
    };
    tag("RIFF");
    // The RIFF size counts everything after its own 8 bytes, which is the 36 header bytes plus the
    // data.
    u32(data + 36);
    tag("WAVE");
    tag("fmt ");
    // The fmt chunk holds size 16, format 1 (PCM), 2 channels, the rate, the byte rate (rate × 4),
    // block align 4 and 16 bits per sample.
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    tag("data");
    u32(data);
    for (size_t i = 0; i < s.size(); i++) {
        for (float x : {s.l[i], s.r[i]}) {
            // Samples are clamped, then scaled by 32767 and rounded, so -1 becomes -32767 and 0.5
            // becomes 16384.
            long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
            u16((uint16_t)(int16_t)v);
        }
    }
    return SYS_FileSave(path.c_str(), out.data(), out.size()) == 0;
}

}  // namespace cmp
