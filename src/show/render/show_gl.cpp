/*
 * Draws the second half of every frame. SHOW_Body finds the schedule entry for the current
 * pattern, and run_scene dispatches on its scene number to a scene function. Each scene function
 * sets the view with setup, camera and turn, draws the sky box through the chain set, sets the
 * point state and draws the points that the scenes module wrote into the particle list. The
 * entry's post-processing chain then runs with SCENE_PostValues and the near and far planes the
 * scene stored in SHOWGL, so every scene must call setup before the chain. The overlays follow
 * last.
 */
#include "show/render/show_gl.h"

#include "show/render/chains.h"
#include "show/render/quality.h"

#include "show/core/clock.h"
#include "show/scenes/scenes.h"
#include "show/core/schedule.h"
#include "show/core/sync.h"

#include "gl/gl.h"
#include "gl/glu.h"
#include "ife/ife_render.h"

#include <cstddef>

SHOW_GL_STATE SHOWGL;

// Pointers into SHOWGL's effect objects, handed to every CHAIN_Sky and CHAIN_Run call, so the
// chains draw with the objects the content step made.
static const CHAIN_SET SET = {&SHOWGL.BOKEH, &SHOWGL.DIRTY, &SHOWGL.MASS, &SHOWGL.CONVOLUTION, &SHOWGL.SKYBOX};

// The scenes write the particle list in place.
static_assert(sizeof(POINTOBJECT) == sizeof(PointObject));
// The particle list holds PointObject, and the scene writers fill it as POINTOBJECT through
// points(), so the size and the SIZE and A offsets must match.
static_assert(offsetof(POINTOBJECT, SIZE) == offsetof(PointObject, SIZE));
static_assert(offsetof(POINTOBJECT, A) == offsetof(PointObject, A));

static POINTOBJECT *points(void)
{
    // The list's own storage, so the scenes write the particles in place. capacity() is the CAP
    // every writer gets, which keeps them inside the list.
    return reinterpret_cast<POINTOBJECT *>(SHOWGL.PARTICLES.LIST.data());
}
static int capacity(void)
{
    return (int)SHOWGL.PARTICLES.LIST.size();
}

// --- Common scene opening --------------------------------------------------------------------------

static void setup(float density, float fovy, float znear, float zfar)
{
    SHOWGL.DENSITY = density;
    // camera reads FOVY, ZNEAR and ZFAR, and run_chain reads the two planes, so every scene
    // opening must call this before either.
    SHOWGL.FOVY = fovy;
    SHOWGL.ZNEAR = znear;
    SHOWGL.ZFAR = zfar;
}

static void depth_blend(bool depth, bool blend)
{
    depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
}

static void camera(float ex, float ey, float ez, float cx, float cy, float cz)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect is fixed at 16:9 whatever the viewport.
    gluPerspective(SHOWGL.FOVY, 1.7777777777777777, SHOWGL.ZNEAR, SHOWGL.ZFAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(ex, ey, ez, cx, cy, cz, 0, 1, 0);
}

static void turn(float a, float b)
{
    // Both rotations multiply onto the current matrix, so a second call (mesh_opening with TWICE,
    // part07) adds to the first.
    glRotatef(a, 0, 1, 0);
    glRotatef(b, -1, 0, 0);
}

static void points_state(bool depth, bool blend)
{
    depth_blend(depth, blend);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Only fragments with alpha above 0.9 are drawn. The blend function is set even when blending
    // stays off.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.9f);
}

static void draw(int n)
{
    SHOWGL.PARTICLES.RENDER(n);
    // Alpha test and blending are switched off after the points so the chain starts without them;
    // the depth test stays as the scene set it.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}

// --- Post-processing -------------------------------------------------------------------------------

static void run_chain(const SCHEDULE_ENTRY &e)
{
    SCENE_POST post;
    SCENE_PostValues(e.SCENE, &post);
    CHAIN_Run(e.CHAIN, SET, post, SHOWGL.ZNEAR, SHOWGL.ZFAR);
}

// --- Scenes ----------------------------------------------------------------------------------------

static void part01(void)
{
    setup(25, 90, 0.01f, 200);
    depth_blend(true, false);
    camera(0.1f, 0, 0, 0, 0, 0);
    glPushMatrix();
    turn(CLOCK.TIME * 0.001f, CLOCK.TIME * 0.002f);
    // The sky is drawn inside push/pop so its turn does not move the logo.
    CHAIN_Sky(SET);
    glPopMatrix();
    // The logo flies from x = -1 towards the eye; its opacity follows stem 2.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, SHOWGL.BRENLOW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The translucent logo writes no depth; the mask is restored after the quad.
    glDepthMask(GL_FALSE);
    // The logo's x is v - 1: at TIME 6300 it is -0.5, and at 12600 it is 0.
    const float v = CLOCK.TIME / 12600.0f;
    glColor4f(1, 1, 1, SYNC.TRACKS[2] + 0.5f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(v - 1, -0.1f, 0.1f);
    glTexCoord2f(0, 0);
    glVertex3f(v - 1, 0.1f, 0.1f);
    glTexCoord2f(1, 0);
    glVertex3f(v - 1, 0.1f, -0.1f);
    glTexCoord2f(1, 1);
    glVertex3f(v - 1, -0.1f, -0.1f);
    glEnd();
    glDepthMask(GL_TRUE);
    depth_blend(true, false);
    glDisable(GL_ALPHA_TEST);
}

static void portrait(int scene)
{
    setup(25, 90, 0.01f, 200);
    depth_blend(true, false);
    camera(1.1f, 0, 0, 0, 0, 0);
    turn(CLOCK.TIME * 0.001f, CLOCK.TIME * 0.002f);
    CHAIN_Sky(SET);
    static const float counter[3][2] = {{-27.44f, -13.72f}, {-41.16f, -20.58f}, {-54.86f, -27.43f}};
    if (scene == 5) {
        glRotatef(-CLOCK.TIME * 0.002f, -1, 0, 0);
        glRotatef(-CLOCK.TIME * 0.001f, 0, 1, 0);
    } else {
        // Scenes 2..4 index rows 0..2 and tilt by fixed angles. Scene 5 instead undoes turn's two
        // rotations in reverse order, so its points stay still against the camera while the sky
        // turns.
        glRotatef(counter[scene - 2][0], -1, 0, 0);
        glRotatef(counter[scene - 2][1], 0, 1, 0);
    }
    points_state(true, false);
    draw(SCENE_Portrait(scene, points(), capacity()));
}

// Camera of the mesh scenes; TWICE turns the objects twice as fast as the sky.
static void mesh_opening(float density, float cx, float cy, float cz, bool twice)
{
    setup(density, 90, 0.1f, 200);
    depth_blend(true, false);
    camera(1.6f, 0.5f, 0.3f, cx, cy, cz);
    turn(CLOCK.TIME * 0.01f, CLOCK.TIME * 0.021f);
    CHAIN_Sky(SET);
    if (twice)
        turn(CLOCK.TIME * 0.01f, CLOCK.TIME * 0.021f);
}

static void part06(void)
{
    mesh_opening(60, 0.1f, 0.2f, 0.3f, true);
    points_state(false, true);
    draw(SCENE_Part06(points(), capacity()));
}

static void part07(void)
{
    // Same opening as mesh_opening(60, ..., true) but with near plane 0.01, and the points are
    // drawn blended without depth or alpha test.
    setup(60, 90, 0.01f, 200);
    depth_blend(true, false);
    camera(1.6f, 0.5f, 0.3f, 0.1f, 0.2f, 0.3f);
    turn(CLOCK.TIME * 0.01f, CLOCK.TIME * 0.021f);
    CHAIN_Sky(SET);
    turn(CLOCK.TIME * 0.01f, CLOCK.TIME * 0.021f);
    depth_blend(false, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw(SCENE_Part07(points(), capacity()));
}

static void part08(void)
{
    mesh_opening(30, 0.1f, 0.2f, 0.3f, false);
    points_state(true, false);
    draw(SCENE_Part08(points(), capacity()));
}

static void part09(void)
{
    mesh_opening(32, 0.1f, 0.2f, 0.3f, false);
    points_state(false, false);
    draw(SCENE_Part09(points(), capacity()));
}

static void part10(void)
{
    mesh_opening(32, 0.01f, 0.02f, 0.03f, false);
    points_state(true, true);
    draw(SCENE_Part10(points(), capacity()));
}

static void burst(int scene, int start)
{
    // Time since the entry's START: 1000 after it, the view has turned 10 and 21 degrees.
    const float t3 = (float)(CLOCK.TIME2 - start);
    setup(32, 90, 0.1f, 200);
    depth_blend(true, false);
    camera(1.4f, 0, 0, 0.01f, 0.02f, 0.03f);
    turn(t3 * 0.01f, t3 * 0.021f);  // every burst starts from the same view
    CHAIN_Sky(SET);
    points_state(true, true);
    draw(SCENE_Burst(scene, points(), capacity()));
}

static void part12(void)
{
    mesh_opening(32, 0.01f, 0.02f, 0.03f, false);
    points_state(true, true);
    draw(SCENE_Part12(points(), capacity()));
}

// Sky turning with the scene's own time (TIME2 - START) and the rotation cancelled again for the objects.
static void box_opening(float ex, float cx, int start)
{
    setup(32, 80, 0.5f, 200);
    depth_blend(true, false);
    camera(ex, 0, 0, cx, 0.02f, 0.03f);
    const float t = (float)(CLOCK.TIME2 - start);
    turn(t * 0.01f, t * 0.021f);
    CHAIN_Sky(SET);
    // These undo turn in reverse order, so the points are not turned with the sky.
    glRotatef(-t * 0.021f, -1, 0, 0);
    glRotatef(-t * 0.01f, 0, 1, 0);
    points_state(true, false);
}

static void part17(int start)
{
    box_opening(-1.5f, 0.04f, start);
    draw(SCENE_Part17(points(), capacity()));
}

static void part16(int start)
{
    box_opening(-0.4f, 1.4f, start);
    float rx, rz;
    glPushMatrix();
    int n = SCENE_GreetsHalf(0, points(), capacity(), &rx, &rz);
    glRotatef(rx, 1, 0, 0);
    glRotatef(rz, 0, 0, 1);
    // The first half is drawn before the second call overwrites the same list. RENDER is called
    // directly so alpha test and blend stay on for the second half, and push/pop keeps the first
    // tilt off it.
    SHOWGL.PARTICLES.RENDER(n);
    glPopMatrix();
    n = SCENE_GreetsHalf(1, points(), capacity(), &rx, &rz);
    glRotatef(rx, 1, 0, 0);
    glRotatef(rz, 0, 0, 1);
    draw(n);
}

static void run_scene(const SCHEDULE_ENTRY &e)
{
    // The render scale is set for the scene and its chain; End restores whole targets before the
    // fade-in, which is drawn at output size.
    SHOW_LiveRenderBegin();
    switch (e.SCENE) {
    case 1: part01(); break;
    case 2:
    case 3:
    case 4:
    case 5: portrait(e.SCENE); break;
    case 6: part06(); break;
    case 7: part07(); break;
    case 8: part08(); break;
    case 9: part09(); break;
    case 10: part10(); break;
    case 11:
    case 13:
    case 14:
    // Scene numbers outside 1..17 draw nothing, but the chain still runs.
    case 15: burst(e.SCENE, e.START); break;
    case 12: part12(); break;
    case 16: part16(e.START); break;
    case 17: part17(e.START); break;
    }
    run_chain(e);
    SHOW_LiveRenderEnd();
    if (e.SCENE == 1)
        IFE_RENDER(SHOWGL.FADEIN, (float)CLOCK.TIME);
}

void SHOW_Body(void)
{
    // With no entry for this pattern only the overlays are drawn.
    if (const SCHEDULE_ENTRY *e = SCHEDULE_Find(CLOCK.PATTERN))
        run_scene(*e);
    OVERLAY_TIMES o;
    // The overlay times come from TIME2 and track 10; FLASHES entries of FLASH are drawn.
    SCHEDULE_Overlays(CLOCK.TIME2, SYNC.TRACKS[10], &o);
    IFE_RENDER(SHOWGL.DRUMFLASH, o.DRUMFLASH);
    for (int i = 0; i < o.FLASHES; i++)
        IFE_RENDER(SHOWGL.FLASH, o.FLASH[i]);
    IFE_RENDER(SHOWGL.KERET, o.KERET);
    if (o.VEGEA_ON)
        IFE_RENDER(SHOWGL.VEGEA, o.VEGEA);
}
