// The show's fatal start-up errors: the window goes first so the desktop is back before the message,
// then the message box, the shutdown slots and exit status 1. None of them returns.
#pragma once

[[noreturn]] void SHOW_Fatal(const char *text);
// Joins the show's own threads (music decoder, table builder, point threads): the message box's hook,
// so that no thread outlives the framework's shutdown behind any fatal message.
void SHOW_EndThreads(void);
// "Bad content file: NAME (WHY)."
[[noreturn]] void SHOW_FatalContent(const char *name, const char *why);
// "File not found: NAME."
[[noreturn]] void SHOW_FatalMissing(const char *name);
// A file that could not be read: missing, or there but unreadable.
[[noreturn]] void SHOW_FatalUnreadable(const char *name);
// "Unable to create the NAME effect."
[[noreturn]] void SHOW_FatalEffect(const char *name);
