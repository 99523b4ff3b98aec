// What a frame asks of the GPU, for the bench: fragment-shader invocations counted by the driver
// (where it has pipeline statistics queries), and the floor every frame is measured against, one
// full-window textured copy.
#pragma once

#include <cstdint>

struct FSQuadObject;

// With the context current: true when the driver counts fragment-shader invocations; else
// every count below is -1.
bool GPUCOST_Init(void);
void GPUCOST_Done(void);

// Counts the fragment-shader invocations of everything drawn between the two calls; End gives
// them (after the drawing has finished), or -1 without the query.
void GPUCOST_Begin(void);
int64_t GPUCOST_End(void);

struct GPUCOST_FLOOR {
    double MS;          // median wall time of one copy, up to glFinish
    int64_t FRAGMENTS;  // of one copy, or -1
};

// K copies of TEXTURE over the whole back buffer of a W x H window through COPY's program.
GPUCOST_FLOOR GPUCOST_Floor(FSQuadObject &COPY, unsigned TEXTURE, int W, int H, int K);
