/*
 * Writes the points of scene 17 (the point model lit from chrome.tga) and of scene 16's two
 * greetings half-cylinders, and picks each scene's post-processing values. Both writers set
 * CLOCK.TIME3 before anything else and return 0 when the random table or their content is missing.
 * Their per-point work runs through POINTS_For, each index writing only its own point.
 */
#include "show/scenes/scenes_util.h"

#include "show/core/clock.h"
#include "show/core/sync.h"

int SCENE_Part17(POINTOBJECT *P, int CAP)
{
    CLOCK.TIME3 = CLOCK.TIME2;
    const float *KV = SCENES.SCONTENT.KOCKAV, *KN = SCENES.SCONTENT.KOCKAN, *KC = SCENES.SCONTENT.KOCKAC;
    // TABLES_Wait comes before TABLES_Rand in every writer.
    TABLES_Wait();
    const _SNV_VECTOR *RAND = TABLES_Rand();
    if (!RAND || !KV || !KN || !KC || !SCENES.SCONTENT.CHROME || SCENES.SCONTENT.CHROME_SIZE < CHROME_MINSIZE)
        return 0;
    // n is the smallest of KOCKN, KOCK_VERTICES and the capped CAP.
    int n = SCENES.SCONTENT.KOCKN < KOCK_VERTICES ? SCENES.SCONTENT.KOCKN : KOCK_VERTICES;
    n = n < point_cap(CAP) ? n : point_cap(CAP);
    const _SNV_VECTOR V1 = rotate(vec(0.8f, 0, 0), -CLOCK.TIME / 6.0f, CLOCK.TIME / 5.0f);  // the wandering point
    float X = 1, Y = 1;
    // The turn direction changes every 16 rows: quarters 0..3 give (X, Y) = (1,1), (-1,1),
    // (-1,-1), (1,-1). For example, pattern 40 row 20 gives 2580 / 16 = 161, and 161 % 4 = 1, so X
    // = -1.
    const int quarter = ((CLOCK.PATTERN * 64 + CLOCK.ROW) / 16) % 4;
    if (quarter == 1 || quarter == 2)
        X = -1;
    if (quarter == 2 || quarter == 3)
        Y = -1;
    // From pattern 32 on, w rises from 0 to 2499 and repeats, twisting the model more near its
    // centre.
    const float w = CLOCK.PATTERN > 31 ? (float)(CLOCK.TIME2 % 2500) : 0;
    const float a0 = CLOCK.TIME3 * 0.021f * X, b0 = CLOCK.TIME3 * 0.04f * Y, size = SCENES.SCREEN_FACTOR * 0.027f;
    // With groups of 3168, groups 0..7 cover indices 0..25343, so indices 25344..25349 fall in
    // group 8 and never flash.
    const int flash = (CLOCK.TIME / 107) % 8;
    const uint8_t *env = SCENES.SCONTENT.CHROME;
    POINTS_For(n, [&](int lo, int hi) {
        for (int i = lo; i < hi; i++) {
            _SNV_VECTOR NV = _SNV_VECTOR_NORMALIZE(mesh_vertex(KN, i));
            _SNV_VECTOR VV = 0.8f * mesh_vertex(KV, i);
            float v = 1 - length(VV - V1);
            // Points within 1 of V1 are pushed out along their normal by up to 2 * track 9.
            v = v < 0 ? 0 : v > 1 ? 1 : v;
            VV = VV + (2 * v * v * SYNC.TRACKS[9]) * NV;
            // v is reused as an extra angle: with w = 800 and |VV| = 0.5, it adds 50 to both
            // angles, signed by X and Y.
            v = w * (1 - length(VV)) / 8;
            const float a = a0 + v * X, b = b0 + v * Y;
            const ROTATION3D turn = ROTATION3D_Make(a, b);
            VV = rotate(VV, turn);
            NV = _SNV_VECTOR_NORMALIZE(rotate(NV, turn));
            // Brightness is the model colour plus one byte of the chrome texel the turned normal
            // picks.
            v = KC[3 * i] / 3 + env[ENV_Offset(NV.Y, NV.Z)] / 272.0f / 2;
            // One eighth of the points flashes, another on every sixteenth note.
            if (flash == i / 3168)
                v *= 2 + RAND[i].X;
            put(P[i], VV, size, v, v, v);
        }
    });
    return n;
}

int SCENE_GreetsHalf(int HALF, POINTOBJECT *P, int CAP, float *ROTX, float *ROTZ)
{
    CLOCK.TIME3 = CLOCK.TIME2 - 340000;
    float s = CLOCK.TIME3 * 0.074f;
    int turns, panel;
    if (HALF == 0) {
        // Half 0 shows odd panels. Half 1, shifted by 90, shows even ones: at s = 200, half 0 has
        // turns 1 and panel 3, and half 1 (s = 290) has turns 2 and panel 2.
        turns = (int)(s / 180);
        panel = 2 * turns + 1;
    } else {
        s += 90;
        turns = (int)(s / 180) + 1;
        panel = 2 * (int)(s / 180);
    }
    // This keeps q in 0..3 even when turns is negative.
    const int q = (turns % 4 + 4) % 4;
    const float sx = q == 1 || q == 3 ? -1.0f : 1.0f, sy = q >= 2 ? -1.0f : 1.0f;
    // At s = 200 the angle is -70, and q = 1 gives ROTX 70 and ROTZ -70.
    const float angle = std::fmod(s, 180.0f) - 90;
    *ROTX = sx * angle;
    *ROTZ = sy * angle;
    TABLES_Wait();
    const _SNV_VECTOR *RAND = TABLES_Rand();
    if (!RAND)
        return 0;
    // Panel panel + 1 is shown; a panel past the image reads as black.
    const uint8_t *img = SCENES.SCONTENT.GREETS;
    const size_t panels =
        img && SCENES.SCONTENT.GREETS_SIZE > 18 ? (SCENES.SCONTENT.GREETS_SIZE - 18) / GREETS_PANELBYTES : 0;
    const uint8_t *text =
        panel + 1 >= 0 && (size_t)(panel + 1) < panels ? img + 18 + (size_t)GREETS_PANELBYTES * (panel + 1) : nullptr;
    const int cap = point_cap(CAP);
    const float size = SCENES.SCREEN_FACTOR * 0.018f;
    // 512 columns of 34 points.
    const int n = cap < 512 * 34 ? cap : 512 * 34;
    POINTS_For(512, [&](int b, int e) {
        for (int a = b; a < e && 34 * a < n; a++) {
            const float ang = a / 511.0f * (float)M_PI, x = std::sin(ang), z = std::cos(ang);
            for (int k = 0; k <= 33 && 34 * a + k < n; k++) {
                const int idx = 34 * a + k;
                const _SNV_VECTOR r = RAND[idx];
                _SNV_VECTOR VV = vec(x, k == 33 ? 0.235714f : -(k - 15.5f) / 70, z);
                VV = VV + 0.01f * r;
                float v = 1;  // the border lines
                if (k <= 31)
                    v = (text ? text[3 * (511 - a) + 1536 * k] : 0) / 340.0f + r.X / 8;
                put(P[idx], VV, size, v, v, v);
            }
        }
    });
    return n;
}

void SCENE_PostValues(int SCENE, SCENE_POST *OUT)
{
    *OUT = SCENE_POST{0, true, 1 + SYNC.TRACKS[13], true, SYNC.TRACKS[13] / 10 + 0.1f};
    // Defaults: radius 0, dirt 1 + track 13, strength track 13 / 10 + 0.1.
    const int row = CLOCK.ROW % 32;
    switch (SCENE) {
    case 7: OUT->RADIUS = CLOCK.PATTERN <= 11 ? 0 : row / 16.0f + SYNC.TRACKS[7] / 2; break;
    case 8:
    case 14:
    case 15:
    case 16: OUT->RADIUS = SYNC.WUB; break;
    case 9:
        OUT->RADIUS = row > 24 ? (row - 24) / 2.0f : 0;
        OUT->DIRT = 1 + 4 * SYNC.TRACKS[4];
        break;
    case 12: OUT->RADIUS = 4 * SYNC.WUB; break;
    case 17:
        OUT->DIRT = 1 + SYNC.TRACKS[4];
        OUT->STRENGTH = SYNC.TRACKS[4] / 4 + 0.1f;
        OUT->RADIUS = SYNC.TRACKS[4];
        break;
    }
    // Chains A and B leave the dirt alone (except part09's); only C and D set the glow strength.
    if (SCENE <= 8)
        OUT->SET_DIRT = false;
    if (SCENE <= 9)
        OUT->SET_STRENGTH = false;
}
