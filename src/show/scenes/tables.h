// Tables generated at start-up: the random vectors, the cell patterns and the random-walk splines.
#pragma once

#include "show/core/geom.h"

enum { RAND_COUNT = 500001, RAND2_COUNT = 100001, SP_COUNT = 100000, SP_KEYS = 19 };

extern _SNV_VECTOR *RAND;   // components in -1 .. 1
extern _SNV_VECTOR *RAND2;  // unit vectors
extern SPLINE *SP;          // SP_COUNT walks of SP_KEYS keys

// Called at the loading-screen steps of the long loops; may be null.
typedef void (*TABLES_TICK)(void);

// Takes the memory of all tables once; later calls do nothing.
void TABLES_ALLOC(void);
void TABLES_BUILD_RAND(TABLES_TICK tick);  // ticks at every 100000th vector
void TABLES_BUILD_KOCK(void);              // every pattern 1 .. 9 gets at least one cell of value 1
// Builds the first COUNT walks; ticks at every 5000th.
void TABLES_BUILD_SP(TABLES_TICK tick, int COUNT = SP_COUNT);
void TABLES_BUILD_RAND2(TABLES_TICK tick);  // ticks at every 20000th vector

// One step of a walk from FROM into a cell of value 1 of KOCKC. Gives up random draws after a bounded
// number of tries and then steps to a random interior point of a 1-cell, one within a step's reach when
// there is one. Returns the number of draws made (WALK_TRIES + 1 when the fall-back was taken).
enum { WALK_TRIES = 4096 };
int WALK_STEP(const _SNV_VECTOR &FROM, _SNV_VECTOR *TO);
