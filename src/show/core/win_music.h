// The show's music: decoded once into memory and played as an in-memory WAVE image from any position.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the Ogg Vorbis file NAME into memory. 0, or -1 when it cannot be opened or decoded;
// the show then runs silently (play and stop do nothing).
int MUSIC_LOAD(const char *NAME);
// MUSIC_LOAD in two halves: the start opens NAME (-1 when it cannot be opened; nothing more then) and
// decodes it on a framework thread while the caller goes on; the wait joins that thread and makes the
// music the one played, with the result of the whole load. A wait without a start gives the last result.
int MUSIC_LoadStart(const char *NAME);
int MUSIC_LoadWait(void);
// Plays from POSITION ms to the end, asynchronously, replacing what plays. A position at or past
// the end stops the music and plays nothing.
void MUSIC_PLAY(uint32_t POSITION);
void MUSIC_STOP();
// What delays the music on its way to the ear, in ms: sound queued in front of the device and the
// device's own buffer. 0, or -1 when no music plays (no device, sound off).
int MUSIC_Latency(int *queued_ms, int *device_ms);
// Non-zero: the three calls above stream through the framework's sound system instead.
void MUSIC_UseFSS(int on);

// The show goes on silently without an audio output; the user is told once, on standard error and in
// the log. Told again only after music has played since.
void MUSIC_NoOutput(void);

// Uses a copy of PCM that is already decoded (interleaved 16-bit stereo at 44100 Hz). 0, or -1 when no
// play buffer can be had.
int MUSIC_SetPCM(const void *pcm, uint32_t size);
// The decoded music in memory (interleaved 16-bit stereo at 44100 Hz) and its size in bytes; null and 0
// when none is (no sound, streamed music, a load not waited for). Read it before the first play from a
// position past 0: a play borrows 44 bytes in front of its position for a header until the next play.
const int16_t *MUSIC_PCM(uint32_t *size);
// Creator mode's reload of the music: NAME is decoded into a buffer of its own on a framework thread
// while the old music plays on. 1 started (a reload still running is dropped first), 0 when the music
// is not held in memory here (streamed through the sound system; WHY says so), -1 with WHY when NAME
// does not open as Ogg Vorbis. WHY never names the file.
int MUSIC_ReloadStart(const char *NAME, char *why, size_t whysize);
// 0 while decoding or when none runs; 1 when the new music has replaced the old (stopped: the caller
// plays it again); -1 with WHY when it was refused and the old music stays: not 16-bit stereo at
// 44100 Hz, a stream that decodes short of its length, or music shorter than MIN_MS.
int MUSIC_ReloadPoll(uint32_t min_ms, char *why, size_t whysize);
// Drops a reload that runs (joins its thread, frees its buffer).
void MUSIC_ReloadCancel(void);
// Byte offset in the PCM of the sample frame at POSITION ms.
uint64_t MUSIC_Jump(uint32_t POSITION);
