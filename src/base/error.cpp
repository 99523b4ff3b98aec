/*
 * Stores one error code for the whole process behind a mutex that the logger creates and destroys.
 * Reading the code also resets it, so errPassOn reads it and then sets it again to keep it for the
 * next reader.
 */
#include "base/error.h"

#include "base/thread.h"

static int errCode;
static SYS_Thread_Mutex_t errLock;
static errCallback_t errCB;

void errLockCreate(void)
{
    if (!errLock)
        errLock = SYS_MutexCreate();
    errClear();
}

void errLockDestroy(void)
{
    // The lock pointer is cleared before the mutex is destroyed so later calls are not handed the
    // destroyed mutex.
    SYS_Thread_Mutex_t m = errLock;
    errLock = nullptr;
    SYS_MutexDestroy(m);
}

void errSetLastError(int code)
{
    SYS_MutexLock(errLock);
    errCode = code;
    SYS_MutexUnlock(errLock);
}

void errSetLastErrorEx(int code, const char *param)
{
    SYS_MutexLock(errLock);
    errCode = code;
    errCallback_t cb = errCB;
    SYS_MutexUnlock(errLock);
    if (param && cb)
        cb(code, param);
}

void errClear(void)
{
    errSetLastError(0);
}

int errGetLastError(void)
{
    SYS_MutexLock(errLock);
    int code = errCode;
    errCode = 0;
    SYS_MutexUnlock(errLock);
    return code;
}

int errPassOn(void)
{
    int code = errGetLastError();
    errSetLastError(code);
    return code;
}

void errSetCallback(errCallback_t cb)
{
    errCB = cb;
}

errCallback_t errGetCallback(void)
{
    return errCB;
}
