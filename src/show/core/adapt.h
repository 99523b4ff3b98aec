// Adaptive live rendering: from each frame's measured cost, the effects quality and the internal
// render scale that hold the frame budget. Plain logic without GL: the frame loop feeds it, the
// frame body reads the choice. Offline renders never use it.
#pragma once

enum { ADAPT_FULL = 0, ADAPT_FAST = 1 };  // the effects qualities, as gfx numbers them

// The render scales in percent of the window each way, largest first; never below the last.
constexpr int ADAPT_SCALES[] = {100, 85, 70, 50};
constexpr int ADAPT_SCALE_COUNT = (int)(sizeof ADAPT_SCALES / sizeof ADAPT_SCALES[0]);

// Frames of costs the decisions look at (their median), and how long a level must prove itself.
constexpr int ADAPT_WINDOW = 16;
constexpr int ADAPT_MIN_FRAMES = 4;      // at a scene change
constexpr int ADAPT_DOWN_FRAMES = 12;    // within a scene, over budget
constexpr int ADAPT_UP_FRAMES = 180;     // within a scene, well under budget
constexpr double ADAPT_UP_MARGIN = 0.8;  // a step up must be expected to cost at most this share of the budget

// One controller. The ladder of levels runs from the best picture (level 0) to the cheapest: full
// quality at 100 %, then fast at 100, 85, 70 and 50 %; a fixed quality or scale leaves only the
// levels that keep it.
struct ADAPT_T {
    double BUDGET_MS = 1000.0 / 60;
    int LEVELS = 1;  // levels on the ladder
    int LEVEL = 0;   // the current one
    int QUALITY[1 + ADAPT_SCALE_COUNT] = {};
    int SCALE[1 + ADAPT_SCALE_COUNT] = {};
    double COST[ADAPT_WINDOW] = {};  // the latest costs at this level, a ring
    int SAMPLES = 0;                 // costs in the ring (at most ADAPT_WINDOW)
    int SINCE = 0;                   // frames since the last change
    // Cost of each level over the one below it, as measured in this scene (0: not yet), and the cost
    // of the level just left, until the new one has shown its own.
    double RATIO[1 + ADAPT_SCALE_COUNT] = {};
    double LEFT = 0;
};

// The frame budget in ms for a display of REFRESH_HZ: at most 60 Hz, never below 30; unknown (0 or less)
// counts as 60.
double ADAPT_BudgetMs(int REFRESH_HZ);

// Starts at the best level. QUALITY: ADAPT_FULL or ADAPT_FAST fixes it, -1 adapts; SCALE: a percent
// of ADAPT_SCALES fixes it (others are taken as the nearest step), 0 adapts.
void ADAPT_Init(ADAPT_T *A, int REFRESH_HZ, int QUALITY, int SCALE);

// One frame's cost in ms; SCENE_CHANGE when this frame starts a new scene, where changes are made
// first. True when the level changed (takes effect from the next frame).
bool ADAPT_Frame(ADAPT_T *A, double COST_MS, bool SCENE_CHANGE);

int ADAPT_Quality(const ADAPT_T &A);
int ADAPT_Scale(const ADAPT_T &A);  // percent

// The live show's controller and whether it is in charge (the frame body follows it only then).
struct ADAPT_STATE {
    ADAPT_T CTL;
    int ON = 0;
};
extern ADAPT_STATE ADAPT;
void ADAPT_Reset(void);
