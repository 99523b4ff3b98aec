// The framework's sound system: one OpenAL output device, and music streamed from an Ogg Vorbis
// file by a player thread per playing handle. Every call may come from any caller thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

struct Vorbis_t;
struct SYS_Thread_t;
struct SYS_Mutex;

// Set-up word of FSS_Init: a frequency code | a channel layout (| a sample depth, not used).
enum {
    FSS_FREQ_11025 = 1,
    FSS_FREQ_22050 = 2,
    FSS_FREQ_44100 = 3,
    FSS_FREQ_48000 = 4,
    FSS_FREQ_88200 = 5,
    FSS_FREQ_96000 = 6,
    FSS_CHANNEL_MONO = 256,
    FSS_CHANNEL_STEREO = 512,
    FSS_CHANNEL_51 = 768,
    FSS_SAMPLE_DEPTH_8 = 65536,
    FSS_SAMPLE_DEPTH_16 = 131072,
    FSS_SAMPLE_DEPTH_24 = 196608,
};

enum { FSS_STATE_STOP = 0, FSS_STATE_PLAY = 1, FSS_STATE_PAUSE = 2, FSS_STATE_EXIT = 3 };
enum { FSS_TYPE_OGG = 0 };

enum { FSS_BUFFERS = 4, FSS_BUFFER_BYTES = 32768 };

struct FSS_Music;
typedef FSS_Music FSS_Music_t;
// Fills one OpenAL buffer from the stream: bytes put in, 0 at the end.
typedef int (*FSS_Fill_t)(FSS_Music_t *m, uint32_t buffer);

// One queued buffer: where its sound starts in the stream, and how much it holds (bytes of PCM).
struct FSS_Queued_t {
    uint32_t buffer;
    uint64_t start;
    uint32_t bytes;
};

struct FSS_Music {
    char *name;
    uint32_t al_buffer[FSS_BUFFERS];
    uint32_t al_source;
    std::atomic<int> state;
    int type;
    int format;
    std::atomic<int> loop;
    FSS_Fill_t fill;
    Vorbis_t *vorbis;
    // Seek requests: a value and its bit in `pending` (1 bytes, 2 ms), so that 0 is a target too.
    std::atomic<int> pos;
    std::atomic<int> timepos;
    std::atomic<int> pending;
    SYS_Thread_t *thread;
    SYS_Mutex *mutex;    // the stream, the source and `queue`
    std::mutex control;  // start, stop and free, which wait for the player
    // Player's view of the source queue, oldest first; read under `mutex` for the heard position.
    FSS_Queued_t queue[FSS_BUFFERS];
    int queued;
    uint64_t fill_start;  // where the last fill's sound starts in the stream
    bool started;         // the source has been started by the player
    bool start_paused;    // a pause asked for before the source started
    bool ended;           // the player has ended by itself; `thread` is joined at the next start or stop
};

// 0, or -1 with last error 10 (channel layout or frequency code) or 13 (no device or context).
int FSS_Init(int prop);
int FSS_Done(void);

// `data` is a file name (file layer: plain files, then packs); `size` must be 0.
FSS_Music_t *FSS_NewMusic(int type, const char *data, int size);
int FSS_FreeMusic(FSS_Music_t *m);
// Starts the player; a running player is never doubled (a paused music resumes). A music whose player
// has ended or was stopped starts playing, even when paused meanwhile.
int FSS_StartMusic(FSS_Music_t *m);
// Stops the player and waits for it; the stream stays where the player left it.
int FSS_StopMusic(FSS_Music_t *m);
// Pauses, or resumes a paused source; the state reads FSS_STATE_PAUSE after both.
int FSS_PauseMusic(FSS_Music_t *m);

// Decode position (ahead of what is heard by up to the queued buffers).
int64_t FSS_GetMusicPos(FSS_Music_t *m);
int FSS_GetMusicTimePos(FSS_Music_t *m);
// Seek requests, applied by the player at its next fill.
int FSS_SetMusicPos(FSS_Music_t *m, int bytes);
int FSS_SetMusicTimePos(FSS_Music_t *m, int ms);
// The position being heard in ms, or -1 before the source has started.
int FSS_GetMusicPlayTimePos(FSS_Music_t *m);
// What lies between the decoder and the ear: sound queued on the source and not yet heard, and the
// output device's own delay, in ms. 0, or -1 for a bad handle.
int FSS_GetMusicLatency(FSS_Music_t *m, int *queued_ms, int *device_ms);
// Length of the stream in ms.
int FSS_GetMusicLength(FSS_Music_t *m);

int FSS_GetMusicState(FSS_Music_t *m);
int FSS_SetLoop(FSS_Music_t *m, int loop);
int FSS_GetLoop(FSS_Music_t *m);
int FSS_SetMusicVolume(FSS_Music_t *m, float v);
float FSS_GetMusicVolume(FSS_Music_t *m);
