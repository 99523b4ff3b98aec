// The show's content build behind the loading screen: sync data, effect objects, random tables and
// walks, meshes, raw images and overlays. Any failure ends the process through the fatal exit.
#pragma once

#include <cstddef>

// Builds everything the frames need, in the order that keeps the random tables identical on every run.
void SHOW_BuildContent(void);
// Joins the thread that builds the seeded tables, if it still runs: before their first use and at
// every exit, the fatal one mid-build included.
void SHOW_ContentWait(void);
// Creator mode: reads the raw picture or mesh file NAME again into fresh memory and, when it checks out
// as at the start, puts it in place of the old, which is freed. The point work reads these bytes and
// runs only inside a frame: call between frames on the frame thread. 1 replaced, 0 when NAME is none
// of these, -1 with WHY when it does not load (the old content stays).
int SHOW_ReloadContent(const char *NAME, char *why, size_t whysize);
