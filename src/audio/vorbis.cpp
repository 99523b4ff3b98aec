/*
 * Decodes Ogg Vorbis with libvorbisfile, which reads the compressed bytes through the framework
 * file layer by way of the four callbacks. Vorbis_Open sets up the file and the decoder and
 * records the channel count, the rate and the PCM byte size. The read calls then decode
 * interleaved signed 16-bit little-endian samples, and the position calls convert between bytes
 * and sample frames at channels times two bytes per frame. Vorbis_Close frees the decoder, whose
 * clear runs cb_close on the file.
 */
#include "audio/vorbis.h"

#include "base/error.h"
#include "base/file.h"
#include "base/log.h"
#include "base/mem.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>

static size_t cb_read(void *ptr, size_t size, size_t nmemb, void *src)
{
    if (size == 0 || nmemb == 0)
        return 0;
    // A product that overflows, or that is more than an int can carry to SYS_FileRead, is cut to
    // the most whole items below INT32_MAX.
    size_t want = size * nmemb;
    if (want / size != nmemb || want > 0x7fffffff)
        want = 0x7fffffff / size * size;
    int got = SYS_FileRead((SYS_FILE_P)src, ptr, (int)want);
    // Counted in whole items: with size 4, a read of 10 bytes reports 2.
    return got > 0 ? (size_t)got / size : 0;
}

// A target before the start or past what an int position holds is refused, not wrapped.
static int seek_to(SYS_FILE_P f, int64_t base, int32_t off)
{
    int64_t pos = base + off;
    return base < 0 || pos < 0 || pos > INT32_MAX ? -1 : SYS_FileSeek(f, (int)pos);
}

static int cb_seek(void *src, ogg_int64_t offset, int whence)
{
    SYS_FILE_P f = (SYS_FILE_P)src;
    int32_t off = (int32_t)offset;
    switch (whence) {
    case SEEK_SET: return seek_to(f, 0, off);
    case SEEK_CUR: return seek_to(f, SYS_FileTell(f), off);
    // From the end, the base is the handle's size: with 1000 bytes, an offset of -200 goes to 800.
    case SEEK_END: return seek_to(f, SYS_FileHandleSize(f), off);
    default: return -1;
    }
}

static int cb_close(void *src)
{
    SYS_FileClose((SYS_FILE_P)src);
    return 0;
}

static long cb_tell(void *src)
{
    return (long)SYS_FileTell((SYS_FILE_P)src);
}

static const ov_callbacks callbacks = {cb_read, cb_seek, cb_close, cb_tell};

Vorbis_t *Vorbis_Open(const char *name)
{
    errClear();
    Vorbis_t *v = (Vorbis_t *)SYS_MemGet(sizeof(Vorbis_t), "struct");
    if (!v) {
        errSetLastError(5);
        return nullptr;
    }
    v->vf = (OggVorbis_File *)SYS_MemGet(sizeof(OggVorbis_File), "file struct");
    if (!v->vf) {
        SYS_MemFree(&v);
        errSetLastError(5);
        return nullptr;
    }
    v->f = name ? SYS_FileOpen(name, 0) : nullptr;
    if (!v->f || ov_open_callbacks(v->f, v->vf, nullptr, 0, callbacks) != 0) {
        // A handle the decoder refused is still ours to close.
        if (v->f)
            SYS_FileClose(v->f);
        SYS_MemFree(&v->vf);
        SYS_MemFree(&v);
        errSetLastError(1);
        return nullptr;
    }
    vorbis_info *info = ov_info(v->vf, -1);
    v->channels = info ? info->channels : 0;
    v->rate = info ? (int32_t)info->rate : 0;
    // Set after channels, since the size counts bytes across every channel.
    v->size = Vorbis_Size(v);
    SYS_DbgPrintfEx(2, "[vorbis][%s:%d:%s()] stream: %s\n", __FILE__, __LINE__, __func__, name);
    SYS_DbgPrintfEx(2, "[vorbis][%s:%d:%s()]  - channels: %d\n", __FILE__, __LINE__, __func__, v->channels);
    SYS_DbgPrintfEx(2, "[vorbis][%s:%d:%s()]  - rate: %dHz\n", __FILE__, __LINE__, __func__, v->rate);
    SYS_DbgPrintfEx(2, "[vorbis][%s:%d:%s()]  - size: %d bytes\n", __FILE__, __LINE__, __func__, (int)v->size);
    return v;
}

char *Vorbis_ReadAll(Vorbis_t *vf)
{
    errClear();
    if (!vf) {
        errSetLastError(10);
        return nullptr;
    }
    char *buf = (char *)SYS_MemGet(vf->size, "buffer");
    if (!buf) {
        errSetLastError(5);
        return nullptr;
    }
    Vorbis_ReadInto(vf, buf);
    return buf;
}

uint32_t Vorbis_ReadInto(Vorbis_t *vf, char *buf)
{
    if (!vf || !buf)
        return 0;
    // Never asks for more than is left, so a stream that decodes longer than it said stays inside
    // the buffer; a hole in the stream is skipped.
    uint32_t at = 0;
    int section = 0, holes = 0;
    while (at < vf->size) {
        uint32_t left = vf->size - at;
        // Reads in steps of at most 8192 bytes, the last one cut to what is left.
        int want = left < 8192 ? (int)left : 8192;
        long got = ov_read(vf->vf, buf + at, want, 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0) {
            // Negative results count toward a limit of 64 over the whole read, so a damaged stream
            // ends the loop instead of repeating it without end.
            if (++holes > 64)
                break;
            continue;
        }
        at += (uint32_t)got;
    }
    return at;
}

int Vorbis_Read(Vorbis_t *vf, char *buffer, int size)
{
    int section = 0;
    // Returns ov_read's own answer: bytes decoded, 0 at the end, negative on an error.
    return (int)ov_read(vf->vf, buffer, size, 0, 2, 1, &section);
}

void Vorbis_Close(Vorbis_t *vf)
{
    errClear();
    if (!vf)
        return;
    ov_clear(vf->vf);
    SYS_MemFree(&vf->vf);
    SYS_MemFree(&vf);
}

uint32_t Vorbis_Size(Vorbis_t *vf)
{
    errClear();
    ogg_int64_t total = ov_pcm_total(vf->vf, -1);
    if (total < 0)
        return 0;
    // 44100 frames in stereo give 176400 bytes; an unknown length gives 0.
    return (uint32_t)(total * vf->channels * 2);
}

uint64_t Vorbis_Pos(Vorbis_t *vf)
{
    errClear();
    ogg_int64_t pos = ov_pcm_tell(vf->vf);
    return pos < 0 ? 0 : (uint64_t)pos * (uint64_t)vf->channels * 2;
}

double Vorbis_TimePos(Vorbis_t *vf)
{
    errClear();
    return ov_time_tell(vf->vf);
}

int Vorbis_SetPos(Vorbis_t *vf, int pos)
{
    errClear();
    if (vf->channels <= 0)
        return -1;
    // Converts bytes back to frames: 176400 bytes in stereo seek to frame 44100; a channel count
    // of 0 is refused before it can divide.
    return ov_pcm_seek(vf->vf, (pos / vf->channels) >> 1);
}

int Vorbis_SetTimePos(Vorbis_t *vf, int pos)
{
    errClear();
    // Milliseconds become seconds, so 5000 seeks to 5.0 s.
    return ov_time_seek(vf->vf, (double)(pos * 0.001f));
}
