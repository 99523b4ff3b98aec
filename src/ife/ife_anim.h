// An overlay layer at one moment of its timeline: the two keys around it and the curve between them.
#pragma once
#include <cstdint>

#include "ife/ife.h"

// Curves: 0 linear, 1 fast start and slow end, 2 slow start and fast end; any other is linear.
enum { IFE_LINEAR = 0, IFE_EASEOUT = 1, IFE_EASEIN = 2 };

// MIN + (MAX - MIN) x curve(VALUE).
float INTERPOLATELINEAR(float MIN, float MAX, float VALUE, uint8_t TYPEI);

// The last key at or before FRM and the first at or after it; before the first key both are the
// first, after the last both are the last. The layer must have keys.
void IFE_FINDKEYS(const ife_layer &LAYER, float FRM, int *LOWER, int *HIGHER);

// What a layer shows at FRM; colour and opacity in 0 .. 1.
struct ife_state {
    float ANGLE, X, Y, WIDTH, HEIGHT, R, G, B, A;
};

// False for a layer without keys, which shows nothing.
bool IFE_SAMPLE(const ife_layer &LAYER, float FRM, ife_state *OUT);
