/*
 * The fatal exit closes the window and shows a message box with a formatted reason. The helpers
 * only build that reason, for bad, missing or unreadable files and for effects that fail to build.
 * SHOW_EndThreads waits for or stops the music, content-table and point workers.
 */
#include "show/main/fatal.h"

#include "show/main/content.h"

#include "show/fw/fw_wm.h"
#include "show/fw/window.h"

#include "show/core/win_music.h"
#include "show/scenes/points_pool.h"

#include "base/file.h"

#include <cstdio>

void SHOW_EndThreads(void)
{
    MUSIC_LoadWait();
    MUSIC_ReloadCancel();
    SHOW_ContentWait();
    POINTS_Stop();
}

void SHOW_Fatal(const char *text)
{
    DESTROYWINDOW();
    MSGBOX(text);
}

void SHOW_FatalContent(const char *name, const char *why)
{
    char msg[320];
    std::snprintf(msg, sizeof msg, "Bad content file: %s (%s).", name, why);
    SHOW_Fatal(msg);
}

void SHOW_FatalMissing(const char *name)
{
    char msg[320];
    std::snprintf(msg, sizeof msg, "File not found: %s.", name);
    SHOW_Fatal(msg);
}

// Called when no error callback has ended the show on the file already.
void SHOW_FatalUnreadable(const char *name)
{
    // A file that does not exist is reported as missing; one that exists but fails to read is
    // reported as unreadable.
    if (SYS_FileExist(name) != 0)
        SHOW_FatalMissing(name);
    SHOW_FatalContent(name, "unreadable");
}

void SHOW_FatalEffect(const char *name)
{
    char msg[128];
    std::snprintf(msg, sizeof msg, "Unable to create the %s effect.", name);
    SHOW_Fatal(msg);
}
