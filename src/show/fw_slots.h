// Start-up and shutdown slots (placeholder until the show's base binding lands).
#pragma once
enum { SYS_BASE = 0, SYS_WM = 1, SYS_GL = 2, SYS_GLU = 3, SYS_TL = 4 };
typedef void (*SYS_TEXITPROC)(void);
void SYS_REGISTERINITPROC(const char *name, int level, SYS_TEXITPROC proc);
void SYS_REGISTEREXITPROC(const char *name, int level, SYS_TEXITPROC proc);
