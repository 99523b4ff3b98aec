// Creator mode: "-dev" reads the content from the files the pack is made from (found through the
// build's pack list), "-dev-dir DIR" from the flat folder DIR, both before the pack. The files are
// watched, and what a save changed is reloaded while the show plays, keeping its time, pause and loop;
// a reload that fails keeps the last good version and says why on screen and in the log.
#pragma once

enum { SHOW_DEV_PORT = 7650 };  // the remote control's port in creator mode without "-listen"

// Before the content is read: maps the content names to the working files and remembers the shaders
// as they are built. 0 (also without creator mode), or 2 after a message on standard error (no pack
// list for "-dev", DIR no folder).
int SHOW_DevSwitches(void);
bool SHOW_DevOn(void);
// After the content is built, before the frame loop: the file watcher, the frame's reload and message
// hooks, the debug keys, the remote control's default port and the timeline kept on screen.
void SHOW_DevStart(void);
// What a save of the content file NAME does: reloads what depends on it. 1 reloaded, 0 when nothing
// can be reloaded from it (a note says so), -1 when the reload failed (the last good version stays).
// The music is decoded off the frame: 1 means its decoding started; the frames after take it or say why not.
int SHOW_DevReload(const char *NAME);
// The messages on screen now, oldest first, into LINES (at most MAX); returns how many.
int SHOW_DevMessages(const char **lines, int max);
// Stops watching and forgets the messages.
void SHOW_DevDone(void);
