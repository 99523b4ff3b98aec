// The framework's millisecond clock (32-bit, wraps), the local time string and sleeping.
#pragma once
#include <cstdint>

void SYS_TimerReset(void);
uint32_t SYS_TimerGet(void);
void SYS_TimerSetAdjust(int value);  // positive sets the clock back
void SYS_TimerPause(void);           // toggles
char *SYS_CurrentTime(void);         // "YYYYMMDD hhmmss", release with SYS_MemFree
void SYS_Sleep(unsigned ms);         // 0 yields

// Formats the local time string into buf (at least 16 bytes) without allocating.
void SYS_TimeString(char *buf, unsigned size);

// The millisecond source under the clock; tests inject their own. Null restores the monotonic clock.
typedef uint32_t (*SYS_TimerSourceFn)(void);
void SYS_TimerSetSource(SYS_TimerSourceFn fn);
