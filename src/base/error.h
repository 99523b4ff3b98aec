// Process-wide last error: one code for the whole process, guarded by a lock, with an optional callback.
#pragma once

// Codes shared by every framework module; modules add their own ranges (100 CPU, 200s modules, ...).
enum {
    SYS_ERR_NONE = 0,
    SYS_ERR_NOTFOUND = 1,    // a name was not found
    SYS_ERR_OPEN = 2,        // exists but cannot be opened
    SYS_ERR_READ = 3,        // a read failed (raised by file users, not by the base)
    SYS_ERR_NOMEM = 5,       // an allocation failed
    SYS_ERR_RANGE = 6,       // a value out of range
    SYS_ERR_ZLIB = 8,        // compressor or decompressor failed
    SYS_ERR_CREATE = 9,      // a file cannot be created
    SYS_ERR_ARG = 10,        // invalid argument
    SYS_ERR_NOBACKEND = 11,  // nobody can serve the request
    SYS_ERR_FORMAT = 12,     // not of the expected format
    SYS_ERR_LIBSTART = 13,   // a library failed to start
    SYS_ERR_NOITEM = 14,     // a named item is not there
};

typedef void (*errCallback_t)(int code, const char *param);

void errSetLastError(int code);
// Sets the code; a non-null param is also handed to the callback (called without the lock held).
void errSetLastErrorEx(int code, const char *param);
void errClear(void);
// Returns the code and resets it in the same locked step.
int errGetLastError(void);
void errSetCallback(errCallback_t cb);
// The callback now set, to put it back after a stretch without it.
errCallback_t errGetCallback(void);

// Passes a callee's code on after a failed call: reads (and consumes) it, then sets it again.
int errPassOn(void);

// Lock lifetime, driven by the logger's start and end.
void errLockCreate(void);
void errLockDestroy(void);
