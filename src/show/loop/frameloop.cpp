#include "show/loop/frameloop.h"

#include "show/core/clock.h"
#include "show/loop/debug_overlay.h"
#include "show/loop/frame_cost.h"
#include "show/loop/remote.h"
#include "show/loop/timeline.h"
#include "show/loop/transport.h"
#include "show/core/sync.h"
#include "show/core/win_music.h"

#include "base/file_save.h"
#include "base/timer.h"
#include "gl/gl.h"
#include "tl/tx.h"
#include "wm/wm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

SHOW_LOOP_STATE LOOP;

void SHOW_LoopReset(void)
{
    LOOP = SHOW_LOOP_STATE{};
}

void SHOW_BandViewport(int width, int height)
{
    LOOP.SHOW_PICTURE = SHOW_FitBox(width, height);
    LOOP.FIS_SCREEN_HEIGHT = LOOP.SHOW_PICTURE.h;
    glViewport(LOOP.SHOW_PICTURE.x, LOOP.SHOW_PICTURE.y, LOOP.SHOW_PICTURE.w, LOOP.SHOW_PICTURE.h);
}

void SHOW_DrawFrame(int ms, int width, int height, void (*body)(void))
{
    // One clear for the whole window, bands included: a clear ignores the viewport.
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SHOW_BandViewport(width, height);
    SHOW_SetClock(ms);
    SYNC_Sample();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    if (body)
        body();
}

// Overlays go into the picture's box, like the picture.
static void state_2d(void)
{
    glDisable(GL_LIGHTING);
    glViewport(LOOP.SHOW_PICTURE.x, LOOP.SHOW_PICTURE.y, LOOP.SHOW_PICTURE.w, LOOP.SHOW_PICTURE.h);
    glColor3f(1, 1, 1);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

// Key presses of a frame for the transport; releases and repeats beyond the queue are left out.
enum { KEY_QUEUE = 16 };
static int pressed[KEY_QUEUE];
static int npressed;
static int (*window_events)(wm_event_t *event);

// Left-button presses, moves and releases for the timeline; a move replaces the move queued before it.
struct MouseEvent {
    TIMELINE_MOUSE kind;
    int x, y;
};
static MouseEvent mouse[KEY_QUEUE];
static int nmouse;

static void queue_mouse(const wm_mouse_t &m)
{
    const TIMELINE_MOUSE kind = m.button == WMLEFTDOWN ? TIMELINE_PRESS
                                : m.button == WMLEFTUP ? TIMELINE_RELEASE
                                                       : TIMELINE_MOVE;
    if (kind == TIMELINE_MOVE && (m.button != WMBUTTONNONE || !m.left_button))
        return;
    if (kind == TIMELINE_MOVE && nmouse > 0 && mouse[nmouse - 1].kind == TIMELINE_MOVE)
        nmouse--;
    if (nmouse < KEY_QUEUE)
        mouse[nmouse++] = {kind, m.x, m.y};
}

static int loop_events(wm_event_t *event)
{
    if (event->type == WMKEYEVENT && event->key.state == WMKEYPRESSED && npressed < KEY_QUEUE)
        pressed[npressed++] = event->key.keycode;
    if (event->type == WMMOUSEEVENT)
        queue_mouse(event->mouse);
    return window_events ? window_events(event) : 0;
}

// The window's current size: a resized window keeps its record up to date.
static void window_size(const SHOW_LOOP_T &loop, int *w, int *h)
{
    *w = loop.width;
    *h = loop.height;
    if (!loop.window)
        return;
    const int ww = (int)wmOptions(loop.window, WMGETWINDOWWIDTH, 0);
    const int wh = (int)wmOptions(loop.window, WMGETWINDOWHEIGHT, 0);
    if (ww > 0 && wh > 0) {
        *w = ww;
        *h = wh;
    }
}

// Remote commands, key presses and the timeline's mouse since the last frame, then the loop and music of
// the transport.
static void take_controls(int width, int height)
{
    REMOTE_Poll();
    for (int i = 0; i < npressed; i++)
        TRANSPORT_Key(pressed[i]);
    npressed = 0;
    for (int i = 0; i < nmouse; i++)
        TIMELINE_Mouse(mouse[i].kind, mouse[i].x, mouse[i].y, width, height);
    nmouse = 0;
    TRANSPORT_Frame();
}

// Over the whole window; the overlays after it go into the picture's box again.
static void draw_timeline(int width, int height)
{
    static TIMELINE t;
    int first, last;
    if (!TRANSPORT_LoopRange(&first, &last))
        first = last = -1;
    TIMELINE_Compose({CLOCK.TIME, TRANSPORT_Paused(), first, last, TIMELINE_Alpha(), width, height}, &t);
    TIMELINE_Draw(t, width, height);
    state_2d();
}

// The window as drawn this frame, read once however many clients asked for it.
struct WindowPicture {
    int width, height;
    std::vector<uint8_t> rgb;  // top row first
};

static void read_window(WindowPicture *p)
{
    const size_t row = (size_t)p->width * 3;
    p->rgb.resize(row * (size_t)p->height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, p->width, p->height, GL_RGB, GL_UNSIGNED_BYTE, p->rgb.data());
    for (int y = 0; y < p->height / 2; y++)  // GL reads the bottom row first
        std::swap_ranges(p->rgb.begin() + (ptrdiff_t)(y * row), p->rgb.begin() + (ptrdiff_t)((y + 1) * row),
                         p->rgb.begin() + (ptrdiff_t)((p->height - 1 - y) * row));
}

// Snapshots are asked for rarely and by hand: zlib's default level.
static int write_window(const char *path, char *why, size_t whysize, void *ctx)
{
    WindowPicture *p = (WindowPicture *)ctx;
    if (p->rgb.empty())
        read_window(p);
    if (txSavePNG(path, p->width, p->height, p->rgb.data(), 6) == 0)
        return 0;
    const char *reason = SYS_FileSaveWhy();
    std::snprintf(why, whysize, "%s", *reason ? reason : path);
    return -1;
}

// After everything of the frame is drawn and before it is shown: the back buffer holds the window.
static void take_snapshots(int width, int height)
{
    if (!REMOTE_SnapshotsWaiting())
        return;
    WindowPicture p{width, height, {}};
    REMOTE_Snapshots(write_window, &p);
}

static void (*dev_frame)(void);
static void (*dev_overlay)(void);

void SHOW_SetDevHooks(void (*frame)(void), void (*overlay)(void))
{
    dev_frame = frame;
    dev_overlay = overlay;
}

void SHOW_Loop(const SHOW_LOOP_T &loop)
{
    if (loop.events) {
        window_events = loop.events;
        npressed = nmouse = 0;
        wmOptions(loop.window, WMSETEVENTHANDLER, (intptr_t)loop_events);
    }
    if (loop.resizable)
        wmOptions(loop.window, WMSETRESIZEABLE, 1);
    uint32_t pcm_size;
    const int16_t *pcm = MUSIC_PCM(&pcm_size);
    TIMELINE_SetMusic(pcm, pcm_size);
    for (;;) {
        if (dev_frame)
            dev_frame();
        int width, height;
        window_size(loop, &width, &height);
        take_controls(width, height);
        const int now = TRANSPORT_Now();
        // Tested before anything is sampled: the sync data covers the show's length only.
        if (*loop.quit || now >= MUSICLENGTH)
            break;
        SHOW_FrameCostBegin();
        SHOW_DrawFrame(now, width, height, loop.body);

        SHOW_FrameStats(CLOCK.TIME);
        if (wglSwapIntervalEXT)
            wglSwapIntervalEXT(*loop.vsync ? 1 : 0);
        state_2d();
        draw_timeline(width, height);
        if (dev_overlay)
            dev_overlay();
        if (SHOWDEBUG.FIS_DEBUG)
            DEBUG_Frame(*loop.key);
        if (*loop.key == WM_Q)
            SHOW_PrintPosition(stdout);
        take_snapshots(width, height);

        SHOW_FrameCostEnd();
        wmSwapBuffers(loop.window);
        SHOW_FrameCostSwapped(now);
        glFlush();
        *loop.key = 0;
        wmHandleEvents();
        SYS_Sleep(0);
    }
    TIMELINE_MouseReset();
    if (loop.events)
        wmOptions(loop.window, WMSETEVENTHANDLER, (intptr_t)loop.events);
}
