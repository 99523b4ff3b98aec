/*
 * Opens an Ogg Vorbis file, decodes all of it into memory and hands the PCM to the music player. V
 * and MUSICPCM hold the current music until the next load, or a failed decode, releases them.
 */
#include "show/win_music.h"

#include "audio/vorbis.h"
#include "base/log.h"
#include "base/mem.h"

static Vorbis_t *V;
static char *MUSICPCM;

// A new load replaces the old music.
static void release()
{
    // The player lets go of the buffer before it is freed.
    MUSIC_SetPCM(nullptr, 0);
    SYS_MemFree(&MUSICPCM);
    Vorbis_Close(V);
    V = nullptr;
}

int MUSIC_LOAD(const char *NAME)
{
    release();
    V = Vorbis_Open(NAME);
    if (!V) {
        SYS_DbgPrintfEx(3, "[music] %s cannot be opened as Ogg Vorbis: no sound\n", NAME);
        return -1;
    }
    MUSICPCM = Vorbis_ReadAll(V);
    // A null buffer and a refusal from the player both leave no music loaded.
    if (!MUSICPCM || MUSIC_SetPCM(MUSICPCM, Vorbis_Size(V)) != 0) {
        SYS_DbgPrintfEx(3, "[music] %s cannot be decoded into memory: no sound\n", NAME);
        release();
        return -1;
    }
    return 0;
}
