#include "show/core/win_music.h"

#include "audio/wave_play.h"
#include "show/core/fss_music.h"
#include "base/mem.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include "audio/vorbis.h"
#include "base/log.h"

static const uint8_t WAVHDR[44] = {
    'R',  'I',  'F', 'F', 0xCA, 0x1C, 0x03, 0x00,  // 203978, rewritten before every play
    'W',  'A',  'V', 'E', 'f',  'm',  't',  ' ',  16,   0,    0,    0,    1, 0, 2, 0,  // PCM, two channels
    0x44, 0xAC, 0,   0,   0x10, 0xB1, 0x02, 0,                             // 44100 Hz, 176400 bytes per second
    4,    0,    16,  0,   'd',  'a',  't',  'a',  0xE0, 0x0A, 0x03, 0x00,  // 199392, rewritten before every play
};

static const uint8_t *MUSICBUFFER;
static uint32_t MUSICSIZE;
static uint8_t *PLAYBUFFER;
static uint8_t HDR[44];

static void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

int MUSIC_SetPCM(const void *pcm, uint32_t size)
{
    MUSIC_STOP();
    SYS_MemFree(&PLAYBUFFER);
    MUSICBUFFER = nullptr;
    MUSICSIZE = 0;
    if (!pcm)
        return -1;
    PLAYBUFFER = (uint8_t *)SYS_MemGet((size_t)size + 44, "PLAYBUFFER");
    if (!PLAYBUFFER)
        return -1;
    MUSICBUFFER = (const uint8_t *)pcm;
    MUSICSIZE = size;
    std::memcpy(HDR, WAVHDR, 44);
    put32(HDR + 4, size + 36);
    put32(HDR + 40, size);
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

void MUSIC_PLAY(uint32_t POSITION)
{
    if (USE_FSS)
        return FSSMUSIC_PLAY(POSITION);
    if (!PLAYBUFFER)
        return;
    uint64_t jump = MUSIC_Jump(POSITION);
    // The old image must be silent before its buffer is rewritten.
    plat_sndPlaySound(nullptr, SND_ASYNC | SND_MEMORY);
    if (jump >= MUSICSIZE)
        return;
    uint32_t remain = (uint32_t)(MUSICSIZE - jump);
    put32(HDR + 4, remain + 36);
    put32(HDR + 40, remain);
    std::memcpy(PLAYBUFFER, HDR, 44);
    std::memcpy(PLAYBUFFER + 44, MUSICBUFFER + jump, remain);
    if (plat_sndPlaySound(PLAYBUFFER, SND_ASYNC | SND_MEMORY))
        NO_OUTPUT_TOLD = false;
    else
        MUSIC_NoOutput();  // the image is well formed: only the device can be missing
}

void MUSIC_STOP()
{
    if (USE_FSS)
        return FSSMUSIC_STOP();
    if (PLAYBUFFER)
        plat_sndPlaySound(nullptr, SND_ASYNC | SND_MEMORY);
}

static Vorbis_t *V;
static char *MUSICPCM;

// A new load replaces the old music.
static void release()
{
    MUSIC_SetPCM(nullptr, 0);
    SYS_MemFree(&MUSICPCM);
    Vorbis_Close(V);
    V = nullptr;
}

int MUSIC_LOAD(const char *NAME)
{
    if (USE_FSS)
        return FSSMUSIC_LOAD(NAME);
    release();
    V = Vorbis_Open(NAME);
    if (!V) {
        SYS_DbgPrintfEx(3, "[music] %s cannot be opened as Ogg Vorbis: no sound\n", NAME);
        return -1;
    }
    MUSICPCM = Vorbis_ReadAll(V);
    if (!MUSICPCM || MUSIC_SetPCM(MUSICPCM, Vorbis_Size(V)) != 0) {
        SYS_DbgPrintfEx(3, "[music] %s cannot be decoded into memory: no sound\n", NAME);
        release();
        return -1;
    }
    return 0;
}
