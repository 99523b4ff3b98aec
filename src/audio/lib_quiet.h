// The sound libraries' own diagnostics go to the log instead of the terminal: on a machine without a
// sound card ALSA prints every failed probe of the missing card, and OpenAL Soft its backend errors.
// The framework reports the outcome itself.
#pragma once

// Installs ALSA's error handler (when libasound is present) and, unless ALSOFT_LOGLEVEL is set, turns
// OpenAL Soft's terminal logging off. Call before the first audio device is opened; repeat calls do
// nothing.
void AUDIO_QuietLibraries(void);
