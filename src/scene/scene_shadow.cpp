// Stencil shadows: silhouettes toward a light, the volumes extruded from them, their count in the
// stencil buffer, and the darkening of what lies inside.
#include <algorithm>

#include "base/log.h"
#include "gl/gl.h"
#include "scene/scene_render.h"

namespace {

// The result has w = 0, as do all the volume vectors built here.
_SNV_VECTOR add(_SNV_VECTOR a, _SNV_VECTOR b)
{
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, 0};
}

// P pushed away from the light by (P - LIGHT) x the extrusion length.
_SNV_VECTOR extrude(_SNV_VECTOR p, _SNV_VECTOR light)
{
    // Example: with INFINITY 1000 and the light at the origin, (1, 0, 0) goes to (1001, 0, 0);
    // points nearer the light move less.
    return {p.X + (p.X - light.X) * SNV._SNV_INFINITY, p.Y + (p.Y - light.Y) * SNV._SNV_INFINITY,
            p.Z + (p.Z - light.Z) * SNV._SNV_INFINITY, 0};
}

int32_t corner(const _SNV_FACE &f, int e)
{
    // Any e other than 0 or 1 gives C; this works for both face corners and neighbour lists.
    return e == 0 ? f.A : e == 1 ? f.B : f.C;
}

bool faceVisible(const _SNV_OBJECT &o, int32_t f)
{
    // A neighbour index of -1 or out of range counts as not visible, so the edge beside it is
    // open.
    return f >= 0 && f < o.FACES && o.LIGHTVISIBLE[f];
}

void drawVolumes(const _SNV_SCENE &SCENE)
{
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(SCENE.VOLUMEARRAY_VBO));
    // Re-uploaded for each object, since VOLUMEARRAYLENGTH is reset per object; each quad is four
    // vectors.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(SCENE.VOLUMEARRAYLENGTH) * 4 * GLsizeiptr(sizeof(_SNV_VECTOR)),
                 SCENE.VOLUMEARRAY, GL_DYNAMIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(_SNV_VECTOR), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(SCENE.VOLUMEARRAYINDEX_VBO));
    // Wrapping counts give the same stencil for well-formed meshes and still mark the shadow of a
    // mesh wound the other way round.
    glCullFace(GL_BACK);
    // Front faces of the volume increment on depth pass, and back faces decrement; a pixel ends
    // non-zero when more front than back faces lie in front of it.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    // Six indices per quad (two triangles), taken from the index buffer filled at upload.
    glDrawElements(GL_TRIANGLES, SCENE.VOLUMEARRAYLENGTH * 6, GL_UNSIGNED_INT, nullptr);
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    glDrawElements(GL_TRIANGLES, SCENE.VOLUMEARRAYLENGTH * 6, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
}

float luminance(const _SNV_RGB &c)
{
    // Standard luma weights, with negative colours counted as 0.
    return std::max(0.0f, 0.3f * c.R + 0.59f * c.G + 0.11f * c.B);
}

}  // namespace

void _SNV_FACE_VISIBLE(_SNV_OBJECT &OBJ, _SNV_VECTOR LIGHT, _SNV_VECTOR POS)
{
    if (!OBJ.LIGHTVISIBLE || !OBJ.FACECENTER || !OBJ.FACENORMAL)
        return;
    for (int f = 0; f < OBJ.FACES; f++) {
        const _SNV_VECTOR &c = OBJ.FACECENTER[f], &n = OBJ.FACENORMAL[f];
        // POS moves the face centre only by translation. d > 0 when the light-to-centre direction
        // agrees with the normal, that is, the normal points away from the light.
        float d = (c.X + POS.X - LIGHT.X) * n.X + (c.Y + POS.Y - LIGHT.Y) * n.Y + (c.Z + POS.Z - LIGHT.Z) * n.Z;
        OBJ.LIGHTVISIBLE[f] = d > 0;
    }
}

void _SNV_SCAN_CONTOUR(_SNV_OBJECT &OBJ)
{
    if (!OBJ.CONTOUR || !OBJ.LIGHTVISIBLE)
        return;
    // All 3 x FACES flags are cleared first, so faces that are not marked never contribute edges.
    std::fill(OBJ.CONTOUR, OBJ.CONTOUR + 3 * size_t(std::max(OBJ.FACES, 0)), false);
    for (int f = 0; f < OBJ.FACES; f++) {
        if (!OBJ.LIGHTVISIBLE[f])
            continue;
        for (int e = 0; e < 3; e++) {
            // A missing connectivity list counts every edge as open.
            int32_t n = OBJ.NEIGHBOUR ? corner(OBJ.NEIGHBOUR[f], e) : -1;
            // An edge is on the silhouette when the face across it is unmarked, missing or out of
            // range.
            OBJ.CONTOUR[3 * f + e] = !faceVisible(OBJ, n);
        }
    }
}

void _SNV_CALC_VOLUME(_SNV_SCENE &SCENE, _SNV_OBJECT &OBJ, _SNV_VECTOR LIGHT, _SNV_VECTOR POS)
{
    if (!OBJ.CONTOUR || !OBJ.FACE || !OBJ.VERTEX || !SCENE.VOLUMEARRAY)
        return;
    // Each quad needs six of the index buffer's entries; room counts quads, three per volume face.
    const int64_t room = 3 * int64_t(SCENE.VOLUMEFACES);
    for (int f = 0; f < OBJ.FACES; f++)
        for (int e = 0; e < 3; e++) {
            if (!OBJ.CONTOUR[3 * f + e])
                continue;
            // Edge e runs from corner e to corner (e + 1) mod 3; edges with bad vertex indices are
            // skipped, not fatal.
            int32_t a = corner(OBJ.FACE[f], e), b = corner(OBJ.FACE[f], (e + 1) % 3);
            if (a < 0 || b < 0 || a >= OBJ.VERTICES || b >= OBJ.VERTICES)
                continue;
            if (SCENE.VOLUMEARRAYLENGTH >= room) {
                SYS_DbgPrintf(1, "[snv] shadow volume array full\n");
                return;
            }
            _SNV_VECTOR p1 = add(OBJ.VERTEX[a], POS), p2 = add(OBJ.VERTEX[b], POS);
            _SNV_VECTOR *q = SCENE.VOLUMEARRAY + 4 * int64_t(SCENE.VOLUMEARRAYLENGTH);
            // The order near p1, far p1, far p2, near p2 forms one side of the volume; its winding
            // decides which cull pass counts it as front.
            q[0] = p1;
            q[1] = extrude(p1, LIGHT);
            q[2] = extrude(p2, LIGHT);
            q[3] = p2;
            SCENE.VOLUMEARRAYLENGTH++;
        }
}

void _SNV_RENDERSTENCIL(_SNV_SCENE &SCENE, _SNV_VECTOR LIGHT, float FRAME)
{
    // extrude reads the length from SNV, so the scene's value is copied in before any volume is
    // built.
    SNV._SNV_INFINITY = SCENE.INFINITY_;
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (int i = 0; i < SCENE.OBJECTS && SCENE.OBJ; i++) {
        _SNV_OBJECT &o = SCENE.OBJ[i];
        if (!SNV_ObjDrawn(o) || !o.CASTSHADOW)
            continue;
        // Reset for each object, so every object's volume is built and drawn on its own, and the
        // room limit applies per object.
        SCENE.VOLUMEARRAYLENGTH = 0;
        _SNV_VECTOR pos{0, 0, 0, 0};
        if (o.POSKEYS > 0)
            SPLINE_LINEAR_POS(pos, SCENE, i, FRAME);
        _SNV_FACE_VISIBLE(o, LIGHT, pos);
        _SNV_SCAN_CONTOUR(o);
        _SNV_CALC_VOLUME(SCENE, o, LIGHT, pos);
        if (SCENE.VOLUMEARRAYLENGTH > 0 && SCENE.VOLUMEARRAY_VBO && SCENE.VOLUMEARRAYINDEX_VBO)
            drawVolumes(SCENE);
    }
    glCullFace(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthMask(GL_TRUE);
    // Texturing is turned back on at the end regardless of the state it had before.
    glEnable(GL_TEXTURE_2D);
}

void SNV_DarkenStencil(float VALUE)
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_STENCIL_TEST);
    // Only pixels with non-zero stencil pass, so only the shadowed area is touched.
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_BLEND);
    // ZERO, SRC_COLOR gives destination times v, so v = 0.7 keeps 70 percent of the colour.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    float v = std::clamp(VALUE, 0.0f, 1.0f);
    glColor4f(v, v, v, 1);
    glBegin(GL_QUADS);
    // With both matrices set to identity, corners at +-1 cover the whole viewport in clip space.
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void SNV_ShadowLights(const _SNV_SCENE &SCENE, float WEIGHT[_SNV_LIGHTS])
{
    float total = 0;
    for (const _SNV_LIGHT &l : SCENE.LIGHT)
        total += l.ENABLED ? luminance(l.DIFFUSE) : 0;
    for (int i = 0; i < _SNV_LIGHTS; i++) {
        const _SNV_LIGHT &l = SCENE.LIGHT[i];
        float share = l.ENABLED && total > 0 ? luminance(l.DIFFUSE) / total : 0;
        // Example: diffuse luminances 0.9 and 0.05 give shares of about 0.947 and 0.053; the
        // second is below 0.1 and casts no shadow.
        WEIGHT[i] = share >= 0.1f ? share : 0;
    }
}

void SNV_RenderShadows(_SNV_SCENE &SCENE, float FRAME)
{
    float weight[_SNV_LIGHTS];
    SNV_ShadowLights(SCENE, weight);
    for (int i = 0; i < _SNV_LIGHTS; i++) {
        if (weight[i] <= 0)
            continue;
        glClearStencil(0);
        // Each light starts from a clear stencil, so its darkening stacks on the previous lights'
        // darkening.
        glClear(GL_STENCIL_BUFFER_BIT);
        _SNV_RENDERSTENCIL(SCENE, SNV_LightPos(SCENE, i, FRAME), FRAME);
        SNV_StencilReceivers(SCENE, FRAME);
        // Example: SHADOWVALUE 0.5 and share 0.6 darken by 1 - 0.5 x 0.6 = 0.7.
        SNV_DarkenStencil(1 - (1 - SCENE.SHADOWVALUE) * weight[i]);
    }
    glDisable(GL_STENCIL_TEST);
}
