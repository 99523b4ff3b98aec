#include "encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace cmp {

namespace {

bool write_page(FILE *f, const ogg_page &pg)
{
    return std::fwrite(pg.header, 1, (size_t)pg.header_len, f) == (size_t)pg.header_len &&
           std::fwrite(pg.body, 1, (size_t)pg.body_len, f) == (size_t)pg.body_len;
}

}  // namespace

bool encode_vorbis(const std::string &path, const Stereo &s, float quality, std::string &error)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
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
    while (ogg_stream_flush(&os, &pg))
        ok = ok && write_page(f, pg);

    const size_t chunk = 4096;
    size_t pos = 0, n = s.size();
    bool eos = false;
    while (!eos) {
        size_t take = std::min(chunk, n - pos);
        if (take == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float **buf = vorbis_analysis_buffer(&vd, (int)take);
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
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok)
        error = "write failed: " + path;
    return ok;
}

bool encode_wav(const std::string &path, const Stereo &s)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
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
    u32(data + 36);
    tag("WAVE");
    tag("fmt ");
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
            long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
            u16((uint16_t)(int16_t)v);
        }
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace cmp
