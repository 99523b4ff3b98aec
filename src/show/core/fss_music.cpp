#include "show/core/fss_music.h"
#include "show/core/win_music.h"

#include "audio/fss.h"
#include "audio/vorbis.h"
#include "base/log.h"
#include "base/timer.h"

static FSS_Music_t *MUSIC;

int FSSMUSIC_Load(const char *NAME)
{
    FSSMUSIC_Stop();
    if (FSS_Init(FSS_FREQ_44100 | FSS_CHANNEL_STEREO) != 0) {
        SYS_DbgPrintfEx(3, "[music] no sound device: no sound\n");
        MUSIC_NoOutput();
        return -1;
    }
    MUSIC = FSS_NewMusic(FSS_TYPE_OGG, NAME, 0);
    if (!MUSIC) {
        SYS_DbgPrintfEx(3, "[music] %s cannot be streamed: no sound\n", NAME);
        FSS_Done();
        return -1;
    }
    return 0;
}

void FSSMUSIC_Play(uint32_t POSITION)
{
    if (!MUSIC)
        return;
    // A stop empties the queue, so the new position is heard at once.
    FSS_StopMusic(MUSIC);
    if (POSITION >= (uint32_t)FSS_GetMusicLength(MUSIC))
        return;
    const Vorbis_t *v = MUSIC->vorbis;
    uint64_t frame = (uint64_t)POSITION * (uint64_t)v->rate / 1000;
    FSS_SetMusicPos(MUSIC, (int)(frame * (uint64_t)v->channels * 2));
    FSS_StartMusic(MUSIC);
    // The player decodes its queue first; the clock must not run ahead of the sound meanwhile.
    for (int i = 0; i < 2000 && FSS_GetMusicPlayTimePos(MUSIC) < 0; i++)
        SYS_Sleep(1);
}

void FSSMUSIC_Stop()
{
    if (MUSIC)
        FSS_StopMusic(MUSIC);
}

int FSSMUSIC_Latency(int *queued_ms, int *device_ms)
{
    return MUSIC ? FSS_GetMusicLatency(MUSIC, queued_ms, device_ms) : -1;
}
