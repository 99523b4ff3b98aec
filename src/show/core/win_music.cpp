#include "show/core/win_music.h"

#include "audio/wave_play.h"
#include "show/core/fss_music.h"
#include "base/mem.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "audio/vorbis.h"
#include "base/log.h"
#include "base/thread.h"

static const uint8_t WAVHDR[44] = {
    'R',  'I',  'F', 'F', 0xCA, 0x1C, 0x03, 0x00,  // 203978, rewritten before every play
    'W',  'A',  'V', 'E', 'f',  'm',  't',  ' ',  16,   0,    0,    0,    1, 0, 2, 0,  // PCM, two channels
    0x44, 0xAC, 0,   0,   0x10, 0xB1, 0x02, 0,                             // 44100 Hz, 176400 bytes per second
    4,    0,    16,  0,   'd',  'a',  't',  'a',  0xE0, 0x0A, 0x03, 0x00,  // 199392, rewritten before every play
};

// One copy of the music: 44 bytes of room, then the PCM. An image played from a position gets its
// header in the 44 bytes in front of that position; the PCM bytes it covers are kept aside.
static uint8_t *PLAYBUFFER;
static uint32_t MUSICSIZE;
static uint8_t *HEADER_AT;  // the header of the last image played, or null
static uint8_t UNDER_HEADER[44];

static void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// Puts back the PCM under the last image's header; that image must be silent.
static void restore_under_header(void)
{
    if (HEADER_AT)
        std::memcpy(HEADER_AT, UNDER_HEADER, 44);
    HEADER_AT = nullptr;
}

// Takes BUFFER (44 bytes of room and SIZE bytes of PCM) as the music; null leaves none.
static void adopt(uint8_t *buffer, uint32_t size)
{
    MUSIC_STOP();
    HEADER_AT = nullptr;
    SYS_MemFree(&PLAYBUFFER);
    PLAYBUFFER = buffer;
    MUSICSIZE = buffer ? size : 0;
}

static uint8_t *new_play_buffer(uint32_t size)
{
    return (uint8_t *)SYS_MemGet((size_t)size + 44, "PLAYBUFFER");
}

int MUSIC_SetPCM(const void *pcm, uint32_t size)
{
    adopt(nullptr, 0);
    if (!pcm)
        return -1;
    uint8_t *buffer = new_play_buffer(size);
    if (!buffer)
        return -1;
    std::memcpy(buffer + 44, pcm, size);
    adopt(buffer, size);
    return 0;
}

uint64_t MUSIC_Jump(uint32_t POSITION)
{
    return (uint64_t)std::trunc(POSITION * 44.1) * 4;
}

static int USE_FSS;
static bool NO_OUTPUT_TOLD;

void MUSIC_NoOutput(void)
{
    if (NO_OUTPUT_TOLD)
        return;
    NO_OUTPUT_TOLD = true;
    std::fputs("no audio output: playing without sound\n", stderr);
    std::fflush(stderr);
    SYS_DbgPrintfEx(1, "[music] no audio output: playing without sound\n");
}

void MUSIC_UseFSS(int on)
{
    USE_FSS = on;
}

const int16_t *MUSIC_PCM(uint32_t *size)
{
    *size = PLAYBUFFER && !USE_FSS ? MUSICSIZE : 0;
    return *size ? (const int16_t *)(PLAYBUFFER + 44) : nullptr;
}

void MUSIC_PLAY(uint32_t POSITION)
{
    if (USE_FSS)
        return FSSMUSIC_Play(POSITION);
    if (!PLAYBUFFER)
        return;
    uint64_t jump = MUSIC_Jump(POSITION);
    // The old image must be silent before its buffer is rewritten.
    plat_sndPlaySound(nullptr, SND_ASYNC | SND_MEMORY);
    restore_under_header();
    if (jump >= MUSICSIZE)
        return;
    uint32_t remain = (uint32_t)(MUSICSIZE - jump);
    HEADER_AT = PLAYBUFFER + jump;
    std::memcpy(UNDER_HEADER, HEADER_AT, 44);
    std::memcpy(HEADER_AT, WAVHDR, 44);
    put32(HEADER_AT + 4, remain + 36);
    put32(HEADER_AT + 40, remain);
    if (plat_sndPlaySound(HEADER_AT, SND_ASYNC | SND_MEMORY))
        NO_OUTPUT_TOLD = false;
    else
        MUSIC_NoOutput();  // the image is well formed: only the device can be missing
}

void MUSIC_STOP()
{
    if (USE_FSS)
        return FSSMUSIC_Stop();
    if (PLAYBUFFER)
        plat_sndPlaySound(nullptr, SND_ASYNC | SND_MEMORY);
    restore_under_header();
}

int MUSIC_Latency(int *queued_ms, int *device_ms)
{
    if (USE_FSS)
        return FSSMUSIC_Latency(queued_ms, device_ms);
    int queued, buffer, rate;
    if (!PLAYBUFFER || plat_sndLatency(&queued, &buffer, &rate) != 0 || rate <= 0)
        return -1;
    *queued_ms = (int)((int64_t)queued * 1000 / rate);
    *device_ms = (int)((int64_t)buffer * 1000 / rate);
    return 0;
}

// A load in progress: the stream, its decoder thread and the buffer it fills.
static Vorbis_t *V;
static SYS_Thread_t *DECODER;
static uint8_t *DECODING;
static int LOAD_RESULT = -1;

static void decode(void *)
{
    Vorbis_ReadInto(V, (char *)DECODING + 44);
}

int MUSIC_LoadStart(const char *NAME)
{
    MUSIC_LoadWait();
    if (USE_FSS)
        return LOAD_RESULT = FSSMUSIC_Load(NAME);
    adopt(nullptr, 0);  // a new load replaces the old music
    LOAD_RESULT = -1;
    V = Vorbis_Open(NAME);
    if (!V) {
        SYS_DbgPrintfEx(3, "[music] %s cannot be opened as Ogg Vorbis: no sound\n", NAME);
        return -1;
    }
    DECODING = new_play_buffer(Vorbis_Size(V));
    if (!DECODING) {
        SYS_DbgPrintfEx(3, "[music] %s cannot be decoded into memory: no sound\n", NAME);
        Vorbis_Close(V);
        V = nullptr;
        return -1;
    }
    // The file is open and in memory: decoding it touches nothing the caller goes on with.
    DECODER = SYS_ThreadCreate(decode, nullptr, 0, "music decoder");
    if (!DECODER)
        decode(nullptr);
    return 0;
}

int MUSIC_LoadWait(void)
{
    if (!DECODING)
        return LOAD_RESULT;
    if (DECODER)
        SYS_ThreadKill(DECODER);  // joins; the decoder ends by itself
    DECODER = nullptr;
    const uint32_t size = Vorbis_Size(V);
    // The stream goes, and the file's bytes with it: only the decoded music stays.
    Vorbis_Close(V);
    V = nullptr;
    adopt(DECODING, size);
    DECODING = nullptr;
    return LOAD_RESULT = 0;
}

int MUSIC_LOAD(const char *NAME)
{
    return MUSIC_LoadStart(NAME) == 0 ? MUSIC_LoadWait() : -1;
}

// A reload in creator mode: its own stream, thread and buffer, so the music in use plays on.
struct Reload {
    Vorbis_t *v = nullptr;
    SYS_Thread_t *thread = nullptr;
    uint8_t *buffer = nullptr;
    uint32_t decoded = 0;
    std::atomic<bool> done{false};
};
static Reload RELOAD;

static void decode_reload(void *)
{
    RELOAD.decoded = Vorbis_ReadInto(RELOAD.v, (char *)RELOAD.buffer + 44);
    RELOAD.done = true;
}

void MUSIC_ReloadCancel(void)
{
    if (RELOAD.thread)
        SYS_ThreadKill(RELOAD.thread);
    RELOAD.thread = nullptr;
    if (RELOAD.v)
        Vorbis_Close(RELOAD.v);
    RELOAD.v = nullptr;
    SYS_MemFree(&RELOAD.buffer);
    RELOAD.done = false;
}

int MUSIC_ReloadStart(const char *NAME, char *why, size_t whysize)
{
    MUSIC_ReloadCancel();
    if (USE_FSS) {
        std::snprintf(why, whysize, "the sound system streams the music (-fss) from the file opened at the start");
        return 0;
    }
    RELOAD.v = Vorbis_Open(NAME);
    if (!RELOAD.v || !Vorbis_Size(RELOAD.v)) {
        std::snprintf(why, whysize, "not Ogg Vorbis music");
        MUSIC_ReloadCancel();
        return -1;
    }
    RELOAD.buffer = new_play_buffer(Vorbis_Size(RELOAD.v));
    if (!RELOAD.buffer) {
        std::snprintf(why, whysize, "no memory to decode it into");
        MUSIC_ReloadCancel();
        return -1;
    }
    RELOAD.thread = SYS_ThreadCreate(decode_reload, nullptr, 0, "music reload");
    if (!RELOAD.thread)
        decode_reload(nullptr);
    return 1;
}

// Why the decoded reload cannot replace the music, or null.
static const char *refusal(uint32_t min_ms, char *text, size_t size)
{
    const Vorbis_t *v = RELOAD.v;
    if (v->channels != 2 || v->rate != 44100) {
        std::snprintf(text, size, "%d channels at %d Hz, not 2 at 44100 Hz", (int)v->channels, (int)v->rate);
        return text;
    }
    if (RELOAD.decoded < v->size) {
        std::snprintf(text, size, "decodes to %u of its %u bytes: cut short?", RELOAD.decoded, v->size);
        return text;
    }
    const uint64_t ms = (uint64_t)v->size / 4 * 1000 / 44100;
    if (ms < min_ms) {
        std::snprintf(text, size, "%.1f s of music for a %.1f s show: cut short?", ms / 1000.0, min_ms / 1000.0);
        return text;
    }
    return nullptr;
}

int MUSIC_ReloadPoll(uint32_t min_ms, char *why, size_t whysize)
{
    if (!RELOAD.v || !RELOAD.done)
        return 0;
    if (RELOAD.thread)
        SYS_ThreadKill(RELOAD.thread);  // joins: the decoder has ended
    RELOAD.thread = nullptr;
    char text[128];
    if (const char *bad = refusal(min_ms, text, sizeof text)) {
        std::snprintf(why, whysize, "%s", bad);
        MUSIC_ReloadCancel();
        return -1;
    }
    const uint32_t size = RELOAD.v->size;
    adopt(RELOAD.buffer, size);
    RELOAD.buffer = nullptr;
    MUSIC_ReloadCancel();
    SYS_DbgPrintfEx(2, "[music] reloaded: %u bytes\n", size);
    return 1;
}
