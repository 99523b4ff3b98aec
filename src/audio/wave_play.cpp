/*
 * Plays one in-memory RIFF WAVE image of 16-bit PCM at a time through an SDL audio device.
 * plat_sndPlaySound parses the image, opens or reuses a device with the image's channel count and
 * rate, and then sets play_data, play_size and play_pos under the device lock. feed runs on SDL's
 * audio thread, copies from that point and pads with silence. The image is read in place, not
 * copied. SDL's audio subsystem is started once, and a failed start is not retried until
 * plat_sndShutdown.
 */
#include "audio/wave_play.h"

#include "audio/lib_quiet.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

struct WaveFormat {
    int channels;
    int rate;
    const uint8_t *data;
    uint32_t size;
};

static SDL_AudioDeviceID device;
static bool audio_started;
static bool audio_failed;
static int device_channels, device_rate;

// Read by the audio thread under the device lock.
static const uint8_t *play_data;
static uint32_t play_size, play_pos;

static uint32_t le32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint16_t le16(const uint8_t *p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

// Walks the RIFF chunks inside the size the RIFF header declares.
static bool parse_wave(const void *image, WaveFormat *out)
{
    const uint8_t *p = (const uint8_t *)image;
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;
    // The end comes from the RIFF size field plus its 8-byte header, not from any buffer length.
    uint64_t end = (uint64_t)le32(p + 4) + 8;
    uint64_t at = 12;
    bool haveFmt = false;
    while (at + 8 <= end) {
        const uint8_t *chunk = p + at;
        uint32_t len = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || at + 8 + 16 > end)
                return false;
            // Takes only uncompressed PCM (format tag 1) at 16 bits per sample, which matches the
            // device's AUDIO_S16LSB.
            if (le16(chunk + 8) != 1 || le16(chunk + 22) != 16)
                return false;
            out->channels = le16(chunk + 10);
            out->rate = (int)le32(chunk + 12);
            if (out->channels < 1 || out->channels > 8 || out->rate < 1000 || out->rate > 384000)
                return false;
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt)
                return false;
            uint64_t avail = end - (at + 8);
            out->data = chunk + 8;
            out->size = (uint32_t)(len < avail ? len : avail);
            // Clipped to the RIFF end and cut to whole frames: stereo data of 1003 bytes plays
            // 1000.
            out->size -= out->size % (uint32_t)(2 * out->channels);
            return true;
        }
        // Chunks are padded to even lengths, so an odd length skips one more byte.
        at += 8 + (uint64_t)len + (len & 1);
    }
    return false;
}

static void SDLCALL feed(void *, Uint8 *stream, int len)
{
    uint32_t n = 0;
    if (play_data && play_pos < play_size) {
        n = play_size - play_pos;
        if (n > (uint32_t)len)
            n = (uint32_t)len;
        std::memcpy(stream, play_data + play_pos, n);
        play_pos += n;
    }
    // SDL expects the whole stream filled, so once the image ends the rest is silence.
    if (n < (uint32_t)len)
        std::memset(stream + n, 0, (size_t)len - n);
}

static void close_device()
{
    if (device)
        SDL_CloseAudioDevice(device);
    device = 0;
    play_data = nullptr;
    play_size = play_pos = 0;
}

static bool open_device(int channels, int rate)
{
    // A device of the same format is kept; a different format closes it and drops what was
    // playing.
    if (device && channels == device_channels && rate == device_rate)
        return true;
    close_device();
    if (audio_failed)
        return false;
    if (!audio_started) {
        AUDIO_QuietLibraries();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            audio_failed = true;
            return false;
        }
        audio_started = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16LSB;
    want.channels = (Uint8)channels;
    want.samples = 1024;
    want.callback = feed;
    // With no changes allowed, SDL converts from the requested format to whatever the hardware
    // takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device)
        return false;
    device_channels = channels;
    device_rate = rate;
    // Unpaused at once; it plays silence until play_data is set.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

static void stop()
{
    if (!device)
        return;
    SDL_LockAudioDevice(device);
    play_data = nullptr;
    play_size = play_pos = 0;
    SDL_UnlockAudioDevice(device);
}

int plat_sndPlaySound(const void *image, unsigned flags)
{
    if (!image) {
        stop();
        return 1;
    }
    if (!(flags & SND_MEMORY))
        return 0;
    // Stopped before parsing, so a rejected image leaves silence rather than the previous sound.
    stop();
    WaveFormat w{};
    if (!parse_wave(image, &w) || !open_device(w.channels, w.rate))
        return 0;
    SDL_LockAudioDevice(device);
    play_data = w.data;
    play_size = w.size;
    play_pos = 0;
    SDL_UnlockAudioDevice(device);
    return 1;
}

void plat_sndShutdown()
{
    close_device();
    if (audio_started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_started = false;
    // Cleared so that the next play tries to start audio again.
    audio_failed = false;
}
