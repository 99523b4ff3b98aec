// Plays an in-memory WAVE image asynchronously through SDL2 audio (the stand-in for the system's
// "play this sound from memory" service).
#pragma once

constexpr unsigned SND_ASYNC = 1;
constexpr unsigned SND_MEMORY = 4;

// image null: stop the current sound; when it returns, the old image is no longer read.
// Otherwise the image (a RIFF/WAVE file in memory, 16-bit PCM) replaces the current sound and plays
// from its first sample frame; the caller keeps it alive and unchanged until the next call.
// Returns 1, or 0 when the image is not playable or there is no audio device (nothing plays).
int plat_sndPlaySound(const void *image, unsigned flags);

// The delay of the output in sample frames at the device's rate: frames queued in front of the device
// and the device's buffer. 0, or -1 when no device is open.
int plat_sndLatency(int *queued_frames, int *buffer_frames, int *rate);

// Closes the audio device and SDL's audio subsystem (tests; the next play opens them again).
void plat_sndShutdown();
