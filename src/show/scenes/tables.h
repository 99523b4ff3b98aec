// Tables generated at start-up: the random vectors, the cell patterns and the random-walk splines.
#pragma once

#include "show/core/show_geom.h"

enum { RAND_COUNT = 500001, RAND2_COUNT = 100001, SP_COUNT = 100000, SP_POINTS = 9, SP_KEYS = 2 * SP_POINTS + 1 };

// A walk from the origin through SP_POINTS points (X, Y, Z). As a spline it has SP_KEYS keys: the
// origin, then every point twice, as the walk rests at each; only the points are kept.
struct WALK {
    float POINT[SP_POINTS][3];
};

// The tables, read-only once built; null before TABLES_Alloc. A scene takes the pointer once (after
// TABLES_Wait), not once per point.
const _SNV_VECTOR *TABLES_Rand(void);   // RAND: RAND_COUNT vectors, components in -1 .. 1
const _SNV_VECTOR *TABLES_Rand2(void);  // RAND2: RAND2_COUNT unit vectors
const WALK *TABLES_Sp(void);            // SP: SP_COUNT walks

// Called at the loading-screen steps of the long loops; may be null.
typedef void (*TABLES_TICK)(void);

// Takes the memory of all tables once; later calls do nothing.
void TABLES_Alloc(void);
void TABLES_BuildRand(TABLES_TICK tick);  // ticks at every 100000th vector
void TABLES_BuildKock(void);              // every pattern 1 .. 9 gets at least one cell of value 1
// Builds the first COUNT walks; ticks at every 5000th.
void TABLES_BuildSp(TABLES_TICK tick, int COUNT = SP_COUNT);
void TABLES_BuildRand2(TABLES_TICK tick);  // ticks at every 20000th vector
// The ticks of TABLES_BuildRand, and of TABLES_BuildSp (all walks) and TABLES_BuildRand2 together.
enum { TABLES_RAND_TICKS = (RAND_COUNT + 99999) / 100000 };
enum { TABLES_SEEDED_TICKS = (SP_COUNT + 4999) / 5000 + (RAND2_COUNT + 19999) / 20000 };

// Key K (0 .. SP_KEYS - 1) of walk S as a spline key (P is 0).
_SNV_VECTOR WALK_Key(int S, int K);
// Walk S at FRAME: what SPLINE_INTERPOLATE gives on its SP_KEYS keys with the tangents of
// SPLINE_INITIALIZE, bit for bit. POSITION is left as it is when FRAME is NaN.
void WALK_Interpolate(_SNV_VECTOR &POSITION, int S, float FRAME);

// The tables may be built on another thread while the rest of the content loads: their builder sets
// WAIT, which returns once they are complete. Every scene that reads them runs TABLES_Wait first (on
// the thread that draws the frames): the first one runs WAIT; without a WAIT it does nothing.
void TABLES_SetWait(void (*WAIT)(void));
void TABLES_Wait(void);

// One step of a walk from FROM into a cell of value 1 of KOCKC. Gives up random draws after a bounded
// number of tries and then steps to a random interior point of a 1-cell, one within a step's reach when
// there is one. Returns the number of draws made (WALK_TRIES + 1 when the fall-back was taken).
enum { WALK_TRIES = 4096 };
int WALK_Step(const _SNV_VECTOR &FROM, _SNV_VECTOR *TO);
