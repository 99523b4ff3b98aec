#include "audio/fss.h"
#include "audio/lib_quiet.h"

#include "audio/vorbis.h"
#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/thread.h"
#include "base/timer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>
#include <new>
#include <vorbis/codec.h>

static ALCdevice *fss_al_device;
static ALCcontext *fss_al_context;
static const int _fss_freq[] = {11025, 22050, 44100, 48000, 88200, 96000};

enum { FSS_ERR_MEMORY_MUSIC = 16 };
// AL_SOFT_direct_channels_remix's value of AL_DIRECT_CHANNELS_SOFT (newer headers than Debian's).
enum { REMIX_UNMATCHED = 0x0002 };

// Consecutive holes one fill skips before it gives up on the block.
enum { MAX_HOLES = 64 };

#define FSS_LOG(format, ...) SYS_DbgPrintfEx(2, "[fss][%s:%d:%s()] " format, SYS_POS __VA_OPT__(, ) __VA_ARGS__)
#define MUS_LOG(format, ...) SYS_DbgPrintfEx(2, "[fss][mus][%s:%d:%s()] " format, SYS_POS __VA_OPT__(, ) __VA_ARGS__)

// --- set-up ---

static void log_device(void)
{
    const char *def = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    const char *spec = alcGetString(fss_al_device, ALC_DEVICE_SPECIFIER);
    ALCint major = 0, minor = 0;
    alcGetIntegerv(fss_al_device, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(fss_al_device, ALC_MINOR_VERSION, 1, &minor);
    FSS_LOG(" - default device: %s\n", def ? def : "");
    if (spec && *spec)
        FSS_LOG(" - device specifier: %s\n", spec);
    FSS_LOG(" - ALC version: %d.%d\n", major, minor);
    const char *alc_ext = alcGetString(fss_al_device, ALC_EXTENSIONS);
    FSS_LOG(" - ALC extensions: %s\n", alc_ext ? alc_ext : "");
    FSS_LOG(" - AL vendor: %s\n", alGetString(AL_VENDOR));
    FSS_LOG(" - AL version: %s\n", alGetString(AL_VERSION));
    FSS_LOG(" - AL renderer: %s\n", alGetString(AL_RENDERER));
    FSS_LOG(" - AL extensions: %s\n", alGetString(AL_EXTENSIONS));
    FSS_LOG(" - AL speed of sound: %.2f\n", (double)alGetFloat(AL_SPEED_OF_SOUND));
}

static void close_device(void)
{
    alcMakeContextCurrent(nullptr);
    if (fss_al_context)
        alcDestroyContext(fss_al_context);
    if (fss_al_device)
        alcCloseDevice(fss_al_device);
    fss_al_context = nullptr;
    fss_al_device = nullptr;
}

int FSS_Init(int prop)
{
    errClear();
    int layout = prop & 0xff00, code = prop & 0xff;
    if ((layout != FSS_CHANNEL_MONO && layout != FSS_CHANNEL_STEREO) || code < 1 || code > 6) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    if (fss_al_device)
        return 0;
    FSS_LOG("initialize...\n");
    // The system's default output; its name is logged below.
    AUDIO_QuietLibraries();
    fss_al_device = alcOpenDevice(nullptr);
    if (!fss_al_device) {
        SYS_DbgPrintfEx(3, "[fss][%s:%d:%s()]  ! no sound device\n", SYS_POS);
        errSetLastError(SYS_ERR_LIBSTART);
        return -1;
    }
    const bool mono = layout == FSS_CHANNEL_MONO;
    const ALCint attrs[] = {ALC_FREQUENCY,
                            _fss_freq[code - 1],
                            ALC_MONO_SOURCES,
                            mono ? 1 : 0,
                            ALC_STEREO_SOURCES,
                            mono ? 0 : 1,
                            ALC_SYNC,
                            0,
                            0};
    fss_al_context = alcCreateContext(fss_al_device, attrs);
    if (!fss_al_context || !alcMakeContextCurrent(fss_al_context)) {
        SYS_DbgPrintfEx(3, "[fss][%s:%d:%s()]  ! no sound context\n", SYS_POS);
        close_device();
        errSetLastError(SYS_ERR_LIBSTART);
        return -1;
    }
    log_device();
    return 0;
}

int FSS_Done(void)
{
    errClear();
    close_device();
    return 0;
}

// --- the stream ---

// Applies the seek requests; only the player touches the stream's position.
static void apply_seeks(FSS_Music_t *m)
{
    int p = m->pending.exchange(0);
    if (p & 1)
        Vorbis_SetPos(m->vorbis, m->pos);
    if (p & 2)
        Vorbis_SetTimePos(m->vorbis, m->timepos);
}

// Decodes up to `size` bytes; a hole is skipped, the end or a hard error ends the block.
static int decode_block(Vorbis_t *v, char *block, int size)
{
    int filled = 0, holes = 0;
    while (filled < size) {
        int got = Vorbis_Read(v, block + filled, size - filled);
        if (got == OV_HOLE && ++holes <= MAX_HOLES)
            continue;
        if (got <= 0)
            break;
        filled += got;
        holes = 0;
    }
    return filled;
}

static int _FSS_FillOgg(FSS_Music_t *m, uint32_t buffer)
{
    static thread_local char block[FSS_BUFFER_BYTES];
    SYS_MutexLock(m->mutex);
    apply_seeks(m);
    uint64_t start = Vorbis_Pos(m->vorbis);
    int filled = decode_block(m->vorbis, block, FSS_BUFFER_BYTES);
    if (filled == 0 && m->loop) {
        Vorbis_SetPos(m->vorbis, 0);
        start = 0;
        filled = decode_block(m->vorbis, block, FSS_BUFFER_BYTES);
    }
    if (filled > 0)
        alBufferData(buffer, m->format, block, filled, m->vorbis->rate);
    SYS_MutexUnlock(m->mutex);
    m->fill_start = start;
    return filled;
}

// --- the player ---

// Fills one buffer and queues it; false at the end of the stream. Called under the mutex.
static bool refill(FSS_Music_t *m, uint32_t buffer)
{
    int bytes = m->fill(m, buffer);
    if (bytes <= 0)
        return false;
    alSourceQueueBuffers(m->al_source, 1, &buffer);
    m->queue[m->queued++] = {buffer, m->fill_start, (uint32_t)bytes};
    return true;
}

// Empties the queue of a source that is not playing.
static void clear_queue(FSS_Music_t *m)
{
    alSourcei(m->al_source, AL_BUFFER, 0);
    m->queued = 0;
}

static uint32_t unqueue_one(FSS_Music_t *m)
{
    ALuint b = 0;
    alSourceUnqueueBuffers(m->al_source, 1, &b);
    if (m->queued > 0) {
        std::memmove(m->queue, m->queue + 1, sizeof(FSS_Queued_t) * (size_t)(m->queued - 1));
        m->queued--;
    }
    return b;
}

// Plays the queue from its head, paused at once when a pause came first.
static void start_source(FSS_Music_t *m)
{
    alSourcePlay(m->al_source);
    if (m->start_paused)
        alSourcePause(m->al_source);
    m->start_paused = false;
    m->started = true;
}

static ALint source_state(FSS_Music_t *m)
{
    ALint st = AL_STOPPED;
    alGetSourcei(m->al_source, AL_SOURCE_STATE, &st);
    return st;
}

// After an underrun: everything queued has been played, except `keep` when given (queued after
// the source ran dry; its data is still in its buffer). Refills the rest and plays again.
// False when there is nothing left to play.
static bool restart(FSS_Music_t *m, bool *eos, const FSS_Queued_t *keep)
{
    clear_queue(m);
    if (keep) {
        alSourceQueueBuffers(m->al_source, 1, &keep->buffer);
        m->queue[m->queued++] = *keep;
    }
    for (int i = 0; i < FSS_BUFFERS && !*eos; i++)
        if (!keep || m->al_buffer[i] != keep->buffer)
            *eos = !refill(m, m->al_buffer[i]);
    if (m->queued == 0)
        return false;
    start_source(m);
    return true;
}

// One service of the queue: played buffers are refilled and queued again. A stopped source has
// played all it had: at the end of the stream that is the end of the music, before it an underrun.
// At the end a played buffer stays out and the rest of the queue plays out. False when done.
static bool service(FSS_Music_t *m, bool *eos)
{
    if (source_state(m) == AL_STOPPED)
        return restart(m, eos, nullptr);
    ALint processed = 0;
    alGetSourcei(m->al_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed > 0 && !*eos) {
        *eos = !refill(m, unqueue_one(m));
        // A source that stopped while the buffer was being filled has not played it.
        if (!*eos && source_state(m) == AL_STOPPED) {
            FSS_Queued_t last = m->queue[m->queued - 1];
            return restart(m, eos, &last);
        }
        if (--processed == 0)
            alGetSourcei(m->al_source, AL_BUFFERS_PROCESSED, &processed);
    }
    return true;
}

static void _FSS_MusicPlayer(void *arg)
{
    FSS_Music_t *m = (FSS_Music_t *)arg;
    MUS_LOG("[_FSS_MusicPlayer] start playing...\n");
    SYS_MutexLock(m->mutex);
    bool eos = false;
    for (int i = 0; i < FSS_BUFFERS && !eos; i++)
        eos = !refill(m, m->al_buffer[i]);
    if (m->queued > 0) {
        MUS_LOG("[_FSS_MusicPlayer] prefilled buffers: %d\n", m->queued);
        start_source(m);
    }
    bool go = m->queued > 0;
    SYS_MutexUnlock(m->mutex);
    // The stop check costs a registry lookup, which also paces the loop.
    SYS_Thread_t *self = go ? SYS_ThreadSelf() : nullptr;
    while (go && !SYS_ThreadExit(self)) {
        SYS_MutexLock(m->mutex);
        go = service(m, &eos);
        SYS_MutexUnlock(m->mutex);
        SYS_Sleep(1);
    }
    SYS_MutexLock(m->mutex);
    alSourceStop(m->al_source);
    clear_queue(m);
    m->started = false;
    m->start_paused = false;
    m->ended = true;
    m->state = FSS_STATE_EXIT;
    SYS_MutexUnlock(m->mutex);
    MUS_LOG("[_FSS_MusicPlayer] stop playing...\n");
}

// --- handles ---

static bool check(FSS_Music_t *m)
{
    errClear();
    if (!m)
        errSetLastError(SYS_ERR_ARG);
    return m != nullptr;
}

// A handle of the one stream kind the player reads.
static bool check_stream(FSS_Music_t *m)
{
    if (!check(m))
        return false;
    if (m->type != FSS_TYPE_OGG)
        errSetLastError(SYS_ERR_ARG);
    return m->type == FSS_TYPE_OGG;
}

static void release(FSS_Music_t *m)
{
    if (m->al_source)
        alDeleteSources(1, &m->al_source);
    if (m->al_buffer[0])
        alDeleteBuffers(FSS_BUFFERS, m->al_buffer);
    if (m->vorbis)
        Vorbis_Close(m->vorbis);
    SYS_MutexDestroy(m->mutex);
    SYS_MemFree(&m->name);
    m->~FSS_Music();
    SYS_MemFree(&m);
}

// Passes the code on after `m` has been released.
static FSS_Music_t *fail(FSS_Music_t *m, int code)
{
    release(m);
    errSetLastError(code);
    return nullptr;
}

static bool make_al_objects(FSS_Music_t *m)
{
    alGetError();
    alGenBuffers(FSS_BUFFERS, m->al_buffer);
    if (alGetError() != AL_NO_ERROR) {
        std::memset(m->al_buffer, 0, sizeof m->al_buffer);
        return false;
    }
    alGenSources(1, &m->al_source);
    if (alGetError() != AL_NO_ERROR) {
        m->al_source = 0;
        return false;
    }
    // A stereo music goes to the speakers as it is, not panned as two virtual speakers. Only where
    // channels the output lacks are mixed in: plain direct channels drop them, so a mono output
    // would play a stereo music as silence. Without that, a stereo output still gets the two
    // channels unaltered and a mono output their sum.
    if (alIsExtensionPresent("AL_SOFT_direct_channels_remix"))
        alSourcei(m->al_source, AL_DIRECT_CHANNELS_SOFT, REMIX_UNMATCHED);
    return true;
}

FSS_Music_t *FSS_NewMusic(int type, const char *data, int size)
{
    errClear();
    void *mem = SYS_MemGet(sizeof(FSS_Music_t), "new handle");
    if (!mem) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    FSS_Music_t *m = new (mem) FSS_Music_t{};
    if (size != 0) {
        MUS_LOG(" ! Sorry, loading from memory not implemented.\n");
        return fail(m, FSS_ERR_MEMORY_MUSIC);
    }
    m->state = FSS_STATE_STOP;
    m->type = type;
    m->name = SYS_StrDup(data ? data : "");
    if (!m->name)
        return fail(m, SYS_ERR_NOMEM);
    if (type != FSS_TYPE_OGG)
        return fail(m, SYS_ERR_ARG);
    m->vorbis = Vorbis_Open(data);
    if (!m->vorbis) {
        int code = errGetLastError();
        MUS_LOG(" ! error when tried to loading vorbis file: %s -> %d\n", m->name, code);
        return fail(m, code);
    }
    m->fill = _FSS_FillOgg;
    if (m->vorbis->channels == 1)
        m->format = AL_FORMAT_MONO16;
    else if (m->vorbis->channels == 2)
        m->format = AL_FORMAT_STEREO16;
    else {
        MUS_LOG("[FSS_NewMusic] too many channels (%d)...\n", m->vorbis->channels);
        return fail(m, SYS_ERR_ARG);
    }
    if (!make_al_objects(m))
        return fail(m, SYS_ERR_LIBSTART);
    m->mutex = SYS_MutexCreate();
    if (!m->mutex)
        return fail(m, SYS_ERR_NOMEM);
    return m;
}

// Joins a player that runs or has ended by itself. Called under `control`.
static void join_player(FSS_Music_t *m)
{
    if (m->thread)
        SYS_ThreadKill(m->thread);
    m->thread = nullptr;
}

// A player that still runs goes on, resumed when paused: never a second one on the handle. False when
// the player has ended by itself (its handle is stale: a new one must start).
static bool resume(FSS_Music_t *m)
{
    SYS_MutexLock(m->mutex);
    const bool running = !m->ended;
    if (running && m->state == FSS_STATE_PAUSE) {
        if (source_state(m) == AL_PAUSED)
            alSourcePlay(m->al_source);
        m->start_paused = false;
        m->state = FSS_STATE_PLAY;
    }
    SYS_MutexUnlock(m->mutex);
    return running;
}

int FSS_StartMusic(FSS_Music_t *m)
{
    if (!check(m))
        return -1;
    std::lock_guard<std::mutex> hold(m->control);
    if (m->thread && resume(m))
        return 0;
    join_player(m);
    // Start means play: a pause asked for while no player ran does not carry over to the new one.
    SYS_MutexLock(m->mutex);
    m->start_paused = false;
    m->ended = false;
    SYS_MutexUnlock(m->mutex);
    m->state = FSS_STATE_PLAY;
    m->thread = SYS_ThreadCreate(_FSS_MusicPlayer, m, 2, "FSS Music Player");
    if (!m->thread) {
        m->state = FSS_STATE_STOP;
        return -1;
    }
    return 0;
}

int FSS_StopMusic(FSS_Music_t *m)
{
    if (!check(m))
        return -1;
    std::lock_guard<std::mutex> hold(m->control);
    join_player(m);
    m->state = FSS_STATE_STOP;
    return 0;
}

int FSS_PauseMusic(FSS_Music_t *m)
{
    if (!check(m))
        return -1;
    SYS_MutexLock(m->mutex);
    m->state = FSS_STATE_PAUSE;
    ALint st = source_state(m);
    if (st == AL_PLAYING)
        alSourcePause(m->al_source);
    else if (st == AL_PAUSED)
        alSourcePlay(m->al_source);
    else if (!m->started)
        m->start_paused = !m->start_paused;  // the player has not started the source yet
    // A stopped source is an underrun the player restarts by itself.
    SYS_MutexUnlock(m->mutex);
    return 0;
}

int FSS_FreeMusic(FSS_Music_t *m)
{
    if (!check_stream(m))
        return -1;
    MUS_LOG("[FSS_FreeMusic] freeing: %s\n", m->name);
    {
        std::lock_guard<std::mutex> hold(m->control);
        join_player(m);
    }
    alSourceStop(m->al_source);
    alSourcei(m->al_source, AL_BUFFER, 0);
    release(m);
    return 0;
}

// --- positions ---

int64_t FSS_GetMusicPos(FSS_Music_t *m)
{
    if (!check_stream(m))
        return -1;
    SYS_MutexLock(m->mutex);
    int64_t pos = (int64_t)Vorbis_Pos(m->vorbis);
    SYS_MutexUnlock(m->mutex);
    return pos;
}

int FSS_GetMusicTimePos(FSS_Music_t *m)
{
    if (!check_stream(m))
        return -1;
    SYS_MutexLock(m->mutex);
    int ms = (int)(Vorbis_TimePos(m->vorbis) * 1000);
    SYS_MutexUnlock(m->mutex);
    return ms;
}

static int request(FSS_Music_t *m, std::atomic<int> *slot, int value, int bit)
{
    if (!check(m))
        return -1;
    if (value < 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // The value first: the player reads it after it has taken the bit.
    slot->store(value);
    m->pending.fetch_or(bit);
    return 0;
}

int FSS_SetMusicPos(FSS_Music_t *m, int bytes)
{
    return request(m, m ? &m->pos : nullptr, bytes, 1);
}

int FSS_SetMusicTimePos(FSS_Music_t *m, int ms)
{
    return request(m, m ? &m->timepos : nullptr, ms, 2);
}

static int bytes_to_ms(const Vorbis_t *v, uint64_t bytes)
{
    uint64_t per_second = (uint64_t)v->rate * (uint64_t)v->channels * 2;
    return per_second ? (int)(bytes * 1000 / per_second) : 0;
}

int FSS_GetMusicPlayTimePos(FSS_Music_t *m)
{
    if (!check(m))
        return -1;
    SYS_MutexLock(m->mutex);
    int ms = -1;
    if (m->started && m->queued > 0) {
        // The offset counts from the head of the queue, across buffers that may come from
        // different places of the stream after a seek or a rewind.
        ALint off = 0;
        alGetSourcei(m->al_source, AL_BYTE_OFFSET, &off);
        int i = 0;
        while (i < m->queued - 1 && (uint32_t)off >= m->queue[i].bytes)
            off -= (ALint)m->queue[i++].bytes;
        ms = bytes_to_ms(m->vorbis, m->queue[i].start + (uint64_t)off);
    }
    SYS_MutexUnlock(m->mutex);
    return ms;
}

// The output device's own delay: its reported latency where OpenAL Soft tells it, else one mixing
// period.
static int device_latency_ms(void)
{
    if (!fss_al_device)
        return 0;
    if (alcIsExtensionPresent(fss_al_device, "ALC_SOFT_device_clock")) {
        auto get = (LPALCGETINTEGER64VSOFT)alcGetProcAddress(fss_al_device, "alcGetInteger64vSOFT");
        ALCint64SOFT ns = 0;
        if (get) {
            get(fss_al_device, ALC_DEVICE_LATENCY_SOFT, 1, &ns);
            return (int)(ns / 1000000);
        }
    }
    ALCint refresh = 0;
    alcGetIntegerv(fss_al_device, ALC_REFRESH, 1, &refresh);
    return refresh > 0 ? 1000 / refresh : 0;
}

int FSS_GetMusicLatency(FSS_Music_t *m, int *queued_ms, int *device_ms)
{
    if (!check(m) || !queued_ms || !device_ms)
        return -1;
    SYS_MutexLock(m->mutex);
    uint64_t ahead = 0;
    if (m->started && m->queued > 0) {
        ALint off = 0;
        alGetSourcei(m->al_source, AL_BYTE_OFFSET, &off);
        for (int i = 0; i < m->queued; i++)
            ahead += m->queue[i].bytes;
        ahead = ahead > (uint64_t)off ? ahead - (uint64_t)off : 0;
    }
    SYS_MutexUnlock(m->mutex);
    *queued_ms = bytes_to_ms(m->vorbis, ahead);
    *device_ms = device_latency_ms();
    return 0;
}

int FSS_GetMusicLength(FSS_Music_t *m)
{
    if (!check(m))
        return -1;
    return bytes_to_ms(m->vorbis, m->vorbis->size);
}

// --- state, loop, volume ---

int FSS_GetMusicState(FSS_Music_t *m)
{
    return check(m) ? m->state.load() : -1;
}

int FSS_SetLoop(FSS_Music_t *m, int loop)
{
    if (!check(m))
        return -1;
    m->loop = loop;
    return 0;
}

int FSS_GetLoop(FSS_Music_t *m)
{
    return check(m) ? m->loop.load() : -1;
}

int FSS_SetMusicVolume(FSS_Music_t *m, float v)
{
    if (!check(m))
        return -1;
    if (!(v >= 0.0f && v <= 1.0f)) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    alSourcef(m->al_source, AL_GAIN, v);
    return 0;
}

float FSS_GetMusicVolume(FSS_Music_t *m)
{
    if (!check(m))
        return -1.0f;
    ALfloat g = 0;
    alGetSourcef(m->al_source, AL_GAIN, &g);
    return g;
}
