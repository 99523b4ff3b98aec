// The show's content build behind the loading screen: sync data, effect objects, random tables and
// walks, meshes, raw images and overlays. Any failure ends the process through the fatal exit.
#pragma once

// Builds everything the frames need, in the order that keeps the random tables identical on every run.
void SHOW_BuildContent(void);
// Joins the thread that builds the seeded tables, if it still runs: before their first use and at
// every exit, the fatal one mid-build included.
void SHOW_ContentWait(void);
