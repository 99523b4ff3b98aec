#include "show/loop/frame_cost.h"

#include "show/core/adapt.h"
#include "show/core/clock.h"
#include "show/core/schedule.h"

#include "base/file_save.h"
#include "base/log.h"
#include "gl/gl.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Queries in flight: a result is read QUERIES - 1 frames after its frame, when the GPU is done with it.
constexpr int QUERIES = 4;
constexpr int LOG_ROWS = 1024;  // rows per written block

struct Row {
    int show_ms;
    float frame_ms;
    short scale, quality;
};

struct FrameCost {
    bool started = false;
    bool timer = false;  // timer queries, else glFinish
    unsigned query[QUERIES] = {};
    long frame = 0;      // frames begun
    double cost_ms = 0;  // the latest known cost
    double begin_ms = 0, last_swap_ms = 0;
    int scene = -1;  // the scene of the last frame
    SYS_FileSave_t *log = nullptr;
    Row rows[LOG_ROWS];
    int nrows = 0;
    char text[LOG_ROWS * 48];
};
FrameCost fc;

double now_ms(void)
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool has_timer_queries(void)
{
    const char *ext = (const char *)glGetString(GL_EXTENSIONS);
    return glGetQueryObjectui64v && glGenQueries && glBeginQuery && ext && std::strstr(ext, "GL_ARB_timer_query");
}

// The rows kept so far into the log; false after a failed write (the save then fails at its end).
bool flush_rows(void)
{
    size_t n = 0;
    for (int i = 0; i < fc.nrows; i++) {
        const Row &r = fc.rows[i];
        const int k = std::snprintf(fc.text + n, sizeof fc.text - n, "%d,%.2f,%d,%s\n", r.show_ms, (double)r.frame_ms,
                                    r.scale, r.quality == ADAPT_FAST ? "fast" : "full");
        if (k > 0 && (size_t)k < sizeof fc.text - n)
            n += (size_t)k;
    }
    fc.nrows = 0;
    return SYS_FileSaveWrite(fc.log, fc.text, n) == 0;
}

}  // namespace

static int cannot_write(void)
{
    std::fprintf(stderr, "-frame-log: cannot write %s\n", SYS_FileSaveWhy());
    return 1;
}

int SHOW_FrameLogCheck(const char *LOG_PATH)
{
    if (!LOG_PATH)
        return 0;
    // A save renames over its target only at the end: a folder there would cost the whole show first.
    struct stat st;
    if (stat(LOG_PATH, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "-frame-log: cannot write %s: %s\n", LOG_PATH, std::strerror(EISDIR));
        return 1;
    }
    SYS_FileSave_t *s = SYS_FileSaveBegin(LOG_PATH);
    if (!s)
        return cannot_write();
    SYS_FileSaveCancel(s);
    return 0;
}

int SHOW_FrameCostStart(const char *LOG_PATH)
{
    fc.started = true;
    fc.timer = has_timer_queries();
    if (fc.timer)
        glGenQueries(QUERIES, fc.query);
    SYS_DbgPrintfEx(2, "[live] frame cost by %s\n", fc.timer ? "timer queries" : "glFinish");
    fc.frame = 0;
    fc.scene = -1;
    fc.last_swap_ms = now_ms();
    if (!LOG_PATH)
        return 0;
    fc.log = SYS_FileSaveBegin(LOG_PATH);
    static const char header[] = "show_ms,frame_ms,scale,quality\n";
    if (!fc.log || SYS_FileSaveWrite(fc.log, header, sizeof header - 1) != 0) {
        SYS_FileSaveCancel(fc.log);
        fc.log = nullptr;
        return cannot_write();
    }
    return 0;
}

void SHOW_FrameCostBegin(void)
{
    if (!fc.started)
        return;
    fc.begin_ms = now_ms();
    if (fc.timer)
        glBeginQuery(GL_TIME_ELAPSED, fc.query[fc.frame % QUERIES]);
}

void SHOW_FrameCostEnd(void)
{
    if (!fc.started)
        return;
    if (!fc.timer) {
        glFinish();
        fc.cost_ms = now_ms() - fc.begin_ms;
        fc.frame++;
        return;
    }
    glEndQuery(GL_TIME_ELAPSED);
    fc.frame++;
    if (fc.frame < QUERIES)
        return;
    // The oldest query in flight; still busy, the last known cost stands.
    const unsigned q = fc.query[fc.frame % QUERIES];
    GLuint ready = 0;
    glGetQueryObjectuiv(q, GL_QUERY_RESULT_AVAILABLE, &ready);
    if (ready) {
        GLuint64 ns = 0;
        glGetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
        fc.cost_ms = ns / 1e6;
    }
}

void SHOW_FrameCostSwapped(int SHOW_MS)
{
    if (!fc.started)
        return;
    const double t = now_ms(), frame_ms = t - fc.last_swap_ms;
    fc.last_swap_ms = t;
    const SCHEDULE_ENTRY *e = SCHEDULE_Find(CLOCK.PATTERN);
    const int scene = e ? e->SCENE : 0;
    const bool changed = fc.scene >= 0 && scene != fc.scene;
    fc.scene = scene;
    const int scale = ADAPT.ON ? ADAPT_Scale(ADAPT.CTL) : 100;
    const int quality = ADAPT.ON ? ADAPT_Quality(ADAPT.CTL) : ADAPT_FULL;
    if (fc.log) {
        fc.rows[fc.nrows++] = {SHOW_MS, (float)frame_ms, (short)scale, (short)quality};
        if (fc.nrows == LOG_ROWS)
            flush_rows();
    }
    if (ADAPT.ON)
        ADAPT_Frame(&ADAPT.CTL, fc.cost_ms, changed);
}

int SHOW_FrameCostDone(void)
{
    if (fc.timer)
        glDeleteQueries(QUERIES, fc.query);
    fc.timer = fc.started = false;
    if (!fc.log)
        return 0;
    flush_rows();
    const int r = SYS_FileSaveEnd(fc.log);
    fc.log = nullptr;
    return r == 0 ? 0 : cannot_write();
}
