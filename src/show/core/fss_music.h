// The show's music streamed through the framework's sound system instead of the in-memory WAVE image.
#pragma once

#include <cstdint>

// Opens the output device and the music. 0, or -1 (no device, or the file cannot be played).
int FSSMUSIC_Load(const char *NAME);
// Plays from POSITION ms; returns once the sound has started, so the caller's clock starts with it.
// A position at or past the end stops the music.
void FSSMUSIC_Play(uint32_t POSITION);
void FSSMUSIC_Stop();
// Sound queued on the source and the device's delay, in ms; 0, or -1 when nothing was loaded.
int FSSMUSIC_Latency(int *queued_ms, int *device_ms);
