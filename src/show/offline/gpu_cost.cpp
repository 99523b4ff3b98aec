/*
 * Measures GPU work through one shared fragment-shader invocation query. Init creates the query
 * once per context, Begin and End bracket the drawing and read its count, and Done deletes it.
 * Floor draws one warm-up copy, then times K copies and returns their median wall time as a
 * baseline, with the fragment count of the last copy.
 */
#include "show/offline/gpu_cost.h"

#include "gfx/fsquad.h"
#include "gl/gl.h"
#include "gl/gl_load.h"

#include <algorithm>
#include <ctime>
#include <vector>

// Zero means no query exists; every function then does nothing or returns -1.
static GLuint query = 0;

bool GPUCOST_Init(void)
{
    if (query)
        return true;
    // Needs the extension and both loaded entry points; otherwise query stays 0.
    if (!GLHASEXTENSION("GL_ARB_pipeline_statistics_query") || !orv_glGenQueries || !orv_glBeginQuery)
        return false;
    glGenQueries(1, &query);
    return query != 0;
}

void GPUCOST_Done(void)
{
    if (query)
        glDeleteQueries(1, &query);
    query = 0;
}

void GPUCOST_Begin(void)
{
    if (query)
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
}

int64_t GPUCOST_End(void)
{
    if (!query)
        return -1;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint n = 0;  // waits for the result; 32 bits hold far more than a frame's fragments
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
    return n;
}

static double now_ms(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

GPUCOST_FLOOR GPUCOST_Floor(FSQuadObject &COPY, unsigned TEXTURE, int W, int H, int K)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, W, H);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, TEXTURE);
    std::vector<double> ms;
    GPUCOST_FLOOR f{0, -1};
    COPY.RENDER();  // untimed: the driver settles its state for this draw on the first one
    glFinish();
    for (int i = 0; i < K; i++) {
        GPUCOST_Begin();
        const double t0 = now_ms();
        COPY.RENDER();
        glFinish();
        ms.push_back(now_ms() - t0);
        f.FRAGMENTS = GPUCOST_End();
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        f.MS = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    glBindTexture(GL_TEXTURE_2D, 0);
    return f;
}
