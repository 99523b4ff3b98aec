// Scene renderer: frame set-up, material state and drawing one object.
#include "scene/scene_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log.h"
#include "gl/gl.h"
#include "gl/gl_load.h"

// The single renderer state shared by every drawing function here, by the particle and shadow
// code, and by callers.
SNV_RENDER_STATE SNV;

void SNV_RenderReset(void)
{
    SNV = SNV_RENDER_STATE{};
}

namespace {

// The perspective of gluPerspective, without needing GLU.
void perspective(float fovDeg, float aspect, float znear, float zfar)
{
    // fovDeg * pi / 360 is half the vertical angle in radians: with a fov of 90, a near plane of 1
    // and an aspect of 4/3, top is 1 and right is about 1.333.
    double top = znear * std::tan(fovDeg * M_PI / 360.0), right = top * aspect;
    glFrustum(-right, right, -top, top, znear, zfar);
}

// The view of gluLookAt.
void lookAt(_SNV_VECTOR eye, _SNV_VECTOR at, float ux, float uy, float uz)
{
    // f is the forward direction; an eye on the target gives zero length, and the modelview is
    // then left as the caller set it.
    float f[3] = {at.X - eye.X, at.Y - eye.Y, at.Z - eye.Z};
    float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (fl <= 0)
        return;
    for (float &c : f)
        c /= fl;
    // s = forward x up is the camera's right. u = right x forward is the true up. The matrix
    // stores them as rows in column-major order, with -forward because GL looks down -Z.
    float s[3] = {f[1] * uz - f[2] * uy, f[2] * ux - f[0] * uz, f[0] * uy - f[1] * ux};
    float sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (sl <= 0)
        return;  // looking along the up direction: no defined view
    for (float &c : s)
        c /= sl;
    float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const float m[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    glMultMatrixf(m);
    glTranslatef(-eye.X, -eye.Y, -eye.Z);
}

void setLights(const _SNV_SCENE &SCENE, float FRAME)
{
    for (int i = 0; i < _SNV_LIGHTS; i++) {
        const _SNV_LIGHT &l = SCENE.LIGHT[i];
        // GL_LIGHT0 + i requires _SNV_LIGHTS to stay within the implementation's light count.
        GLenum id = GL_LIGHT0 + i;
        if (!l.ENABLED) {
            glDisable(id);
            continue;
        }
        const GLfloat amb[4] = {l.AMBIENT.R, l.AMBIENT.G, l.AMBIENT.B, 1};
        const GLfloat dif[4] = {l.DIFFUSE.R, l.DIFFUSE.G, l.DIFFUSE.B, 1};
        const GLfloat spe[4] = {l.SPECULAR.R, l.SPECULAR.G, l.SPECULAR.B, 1};
        _SNV_VECTOR p = SNV_LightPos(SCENE, i, FRAME);
        // w = 1 makes each light a point light; the position is transformed by the current
        // modelview, so this must run after the camera is set up for the lights to sit in world
        // space.
        const GLfloat pos[4] = {p.X, p.Y, p.Z, 1};
        glEnable(id);
        glLightfv(id, GL_AMBIENT, amb);
        glLightfv(id, GL_DIFFUSE, dif);
        glLightfv(id, GL_SPECULAR, spe);
        // A cutoff of 180 turns the spotlight off, in case an earlier state set one.
        glLightf(id, GL_SPOT_CUTOFF, 180);
        glLightfv(id, GL_POSITION, pos);
    }
}

void setBlend(uint8_t mode)
{
    static const GLenum factors[][2] = {{GL_ONE, GL_ONE},
                                        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                        {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
                                        {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR}};
    // Modes 1 .. 4 index the table; mode 0 or any larger value means no blending.
    if (mode == 0 || mode > 4) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(factors[mode - 1][0], factors[mode - 1][1]);
}

void setDepth(uint8_t test, uint8_t mode)
{
    (test & 2 ? glDisable : glEnable)(GL_DEPTH_TEST);
    glDepthMask(test & 1 ? GL_FALSE : GL_TRUE);
    static const GLenum funcs[] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GREATER, GL_GEQUAL};
    glDepthFunc(mode < 5 ? funcs[mode] : GL_LEQUAL);
}

void setMaterialState(const _SNV_MATERIAL &m)
{
    if (m.ALPHATEST != 0) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, m.ALPHATEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    setBlend(m.BLEND);
    setDepth(m.DEPTHTEST, m.DEPTHMODE);
}

void setFog(const _SNV_OBJECT &o)
{
    if (!o.USEFOG) {
        glDisable(GL_FOG);
        return;
    }
    static const GLint modes[] = {GL_LINEAR, GL_EXP, GL_EXP2};
    glEnable(GL_FOG);
    // A FOGMODE of 3 or more falls back to linear fog.
    glFogi(GL_FOG_MODE, modes[o.FOGMODE < 3 ? o.FOGMODE : 0]);
    glFogf(GL_FOG_DENSITY, o.FOGPARAM.DENSITY);
    glFogf(GL_FOG_START, o.FOGPARAM.FOGSTART);
    glFogf(GL_FOG_END, o.FOGPARAM.FOGEND);
    const GLfloat c[4] = {o.FOGCOLOR.R, o.FOGCOLOR.G, o.FOGCOLOR.B, o.FOGCOLOR.A};
    glFogfv(GL_FOG_COLOR, c);
}

void objectTransform(const _SNV_SCENE &SCENE, int OBJNUM, float FRAME)
{
    const _SNV_OBJECT &o = SCENE.OBJ[OBJNUM];
    // GL applies these to vertices in reverse: first the global scale, then the global offset,
    // then the static rotation about POS (move POS to the origin, rotate X, Y, Z, move back), then
    // the track position.
    if (o.POSKEYS > 0) {
        _SNV_VECTOR t{};
        SPLINE_LINEAR_POS(t, SCENE, OBJNUM, FRAME);
        glTranslatef(t.X, t.Y, t.Z);
    }
    glTranslatef(o.POS.X, o.POS.Y, o.POS.Z);
    glRotatef(o.STATICROTATE.X, 1, 0, 0);
    glRotatef(o.STATICROTATE.Y, 0, 1, 0);
    glRotatef(o.STATICROTATE.Z, 0, 0, 1);
    glTranslatef(-o.POS.X, -o.POS.Y, -o.POS.Z);
    glTranslatef(SNV._SNV_MOVE_X, SNV._SNV_MOVE_Y, SNV._SNV_MOVE_Z);
    glScalef(SNV._SNV_XSCALE, SNV._SNV_YSCALE, SNV._SNV_ZSCALE);
}

bool lodVisible(const _SNV_SCENE &SCENE, const _SNV_OBJECT &o)
{
    // LOD 0 always draws. LOD 1 draws only within DRAWDISTANCE of the last frame's camera,
    // measured from the static POS. Any other value never draws.
    if (o.LOD == 0)
        return true;
    if (o.LOD != 1)
        return false;
    float dx = o.POS.X - SNV.CAMPOSITION.X, dy = o.POS.Y - SNV.CAMPOSITION.Y, dz = o.POS.Z - SNV.CAMPOSITION.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= SCENE.DRAWDISTANCE;
}

void bindTexture(const _SNV_MATERIAL &m)
{
    if (!m.TEXTURED) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(m.TEXTURE));
    // The largest anisotropy is queried and set on each bind; GLHAVEANISO keeps the extension
    // enums away from drivers without it.
    if (SNV._SNV_ANISO && GLHAVEANISO) {
        GLfloat most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, most);
    }
    // TEXTUREWRAP 1 clamps, and every other value repeats.
    GLint wrap = m.TEXTUREWRAP == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void setSurface(const _SNV_MATERIAL &m, const _SNV_OBJECT &o, float FRAME)
{
    // CONSTANTALPHA is the alpha of all three colours, so blending modes that use source alpha see
    // the material's transparency.
    const GLfloat amb[4] = {m.AMBIENT.R, m.AMBIENT.G, m.AMBIENT.B, m.CONSTANTALPHA};
    const GLfloat dif[4] = {m.DIFFUSE.R, m.DIFFUSE.G, m.DIFFUSE.B, m.CONSTANTALPHA};
    const GLfloat spe[4] = {m.SPECULAR.R, m.SPECULAR.G, m.SPECULAR.B, m.CONSTANTALPHA};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dif);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spe);
    glShadeModel(GL_SMOOTH);
    // GL refuses a shininess outside 0 .. 128 and would keep the previous object's.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, float(std::clamp(m.SHINE, 0, 128)));
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // The translate is applied to coordinates before the scale: with UVDELTA.X 0.01 at frame 50, U
    // shifts by 0.5 and is then multiplied by UTILE.
    glScalef(m.UTILE, m.VTILE, 1);
    glTranslatef(FRAME * o.UVDELTA.X, FRAME * o.UVDELTA.Y, FRAME * o.UVDELTA.Z);
    glMatrixMode(GL_MODELVIEW);
}

void drawFaces(const _SNV_OBJECT &o, int indices)
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(o.FACEVBO));
    // Offset 0 into the bound face buffer, read as 32-bit indices, three per face, as SNV_Upload
    // stores them.
    glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void bindPositions(const _SNV_OBJECT &o, bool normals)
{
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(o.VERTEXVBO));
    glEnableClientState(GL_VERTEX_ARRAY);
    // The stride of one _SNV_VECTOR skips the fourth component, and only the first three floats
    // are read.
    glVertexPointer(3, GL_FLOAT, sizeof(_SNV_VECTOR), nullptr);
    if (normals) {
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(o.NORMALVBO));
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(_SNV_VECTOR), nullptr);
    }
}

void unbindArrays()
{
    // All three arrays are disabled whether or not they were enabled, so the next draw starts with
    // none left on.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void drawBase(const _SNV_MATERIAL &m, const _SNV_OBJECT &o)
{
    // Normals are used only when the object has them and they were uploaded; without them,
    // lighting uses the current normal.
    bool normals = o.NORMALS && o.NORMALVBO && o.VERTEXNORMAL;
    bindPositions(o, normals);
    if (o.TEXTURE && m.TEXTURED && o.UVWVBO && o.TEXCOORD) {
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(o.UVWVBO));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(_SNV_TEXTCOORD), nullptr);
    }
    // The current colour counts only while lighting is off; it then shows the material's ambient
    // colour.
    glColor4f(m.AMBIENT.R, m.AMBIENT.G, m.AMBIENT.B, m.CONSTANTALPHA);
    drawFaces(o, SNV_RangeIndices(o.FACES));
    unbindArrays();
}

// The sphere-mapped layer over the object just drawn, on the same depth. Lighting is off so that
// the layer has the colour the material gives it.
void drawEnvironment(const _SNV_MATERIAL &m, const _SNV_OBJECT &o)
{
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(m.ENVTEXTURE));
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // GL_EQUAL with writes off limits the layer to the pixels where this object is already the
    // visible surface.
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    if (m.ENVMODE)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(m.ENVMAPCOLOR.R, m.ENVMAPCOLOR.G, m.ENVMAPCOLOR.B, m.ENVMAPALPHA);
    bindPositions(o, o.NORMALS && o.NORMALVBO && o.VERTEXNORMAL);
    // All faces are drawn here, not the SNV_RangeIndices count.
    drawFaces(o, 3 * o.FACES);
    unbindArrays();
    glPopAttrib();
    // Set after the pop, so LEQUAL replaces whatever depth function the pop restored.
    glDepthFunc(GL_LEQUAL);
}

}  // namespace

int SNV_RangeIndices(int FACES)
{
    if (FACES <= 0)
        return 0;
    // The negated test catches NaN as well as negative ranges, and both draw every face.
    if (!(SNV._SNV_RENDERRANGE >= 0))
        return 3 * FACES;
    // Clamped, so a range above 1 never reads past the face buffer.
    float r = std::min(SNV._SNV_RENDERRANGE, 1.0f);
    // Example: 10 faces at range 0.55 give trunc(5.5) = 5 faces, so 15 indices; a range of 2
    // counts as 1, so 30.
    return 3 * int(std::trunc(float(FACES) * r));
}

_SNV_VECTOR SNV_LightPos(const _SNV_SCENE &SCENE, int I, float FRAME)
{
    const _SNV_LIGHT &l = SCENE.LIGHT[I];
    _SNV_VECTOR p = l.POS;
    // The track is used only when there are keys and POSITION is set; otherwise the static POS is
    // used.
    if (l.POSKEYS > 0 && l.POSITION)
        SPLINE_LIGHT_POS(p, SCENE, I, FRAME);
    return p;
}

void _SNV_RENDERSCENEANIM(_SNV_SCENE &SCENE, float FRAME)
{
    if (!SNV_HasCamera(SCENE)) {
        SYS_DbgPrintf(1, "Scenova: Scene not renderable without camera animation target and position track\n");
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // CAMFOV is in radians, and perspective expects degrees.
    perspective(SCENE.CAMFOV * 180.0f / float(M_PI), SNV._SNV_ASPECT, SCENE.CAMNEAR, SCENE.CAMFAR);
    // The camera is stored in SNV, where lodVisible and the particle code read it later in the
    // frame.
    SPLINE_CAMVECTORS(SNV.CAMPOSITION, SNV.CAMTARGET, SCENE, FRAME);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lookAt(SNV.CAMPOSITION, SNV.CAMTARGET, 0, 0, 1);
    if (SNV._SNV_CLIP_PLANE) {
        // The plane is given after the view is loaded, so it is transformed by the camera and
        // stays fixed in world space.
        glClipPlane(GL_CLIP_PLANE0, SNV.PLANE);
        glEnable(GL_CLIP_PLANE0);
    }
    // Lights come after lookAt so that their positions are transformed by the camera.
    setLights(SCENE, FRAME);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    glColor4f(1, 1, 1, 1);

    // Only the pass numbers from 0 up that occur are walked: a huge PASSNO costs nothing.
    std::vector<int32_t> passes(size_t(std::max(SCENE.OBJECTS, 1)));
    // Each pass number found walks every object, and the order of passes sets the drawing order.
    int n = std::min(SNV_Passes(SCENE, passes.data(), int(passes.size())), int(passes.size()));
    for (int k = 0; k < n; k++)
        for (int i = 0; i < SCENE.OBJECTS; i++) {
            const _SNV_OBJECT &o = SCENE.OBJ[i];
            const _SNV_MATERIAL *m = SNV_ObjMaterial(SCENE, i);
            if (!SNV_ObjDrawn(o) || o.PASSNO != passes[k] || !m)
                continue;
            // _SNV_RENDEROBJECT leaves blend, depth and alpha test as set here, so the material's
            // state is applied first.
            setMaterialState(*m);
            _SNV_RENDEROBJECT(SCENE, i, FRAME);
        }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CLIP_PLANE0);
    glDepthMask(GL_TRUE);
}

void _SNV_RENDEROBJECT(_SNV_SCENE &SCENE, int OBJNUM, float FRAME)
{
    if (OBJNUM < 0 || OBJNUM >= SCENE.OBJECTS || !SCENE.OBJ)
        return;
    const _SNV_MATERIAL *m = SNV_ObjMaterial(SCENE, OBJNUM);
    if (!m)
        return;
    const _SNV_OBJECT &o = SCENE.OBJ[OBJNUM];
    // Fog is set even when the object is skipped, and it is turned off again at the end.
    setFog(o);
    glPushMatrix();
    objectTransform(SCENE, OBJNUM, FRAME);
    // Counters go up only for objects actually drawn; objects never uploaded (no buffers) are
    // skipped.
    if (lodVisible(SCENE, o) && o.FACES > 0 && o.VERTEXVBO && o.FACEVBO) {
        if (o.BACKFACECULL) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        (m->RECEIVELIGHT ? glEnable : glDisable)(GL_LIGHTING);
        bindTexture(*m);
        setSurface(*m, o, FRAME);
        drawBase(*m, o);
        SNV._SNV_RENDERED_FACE += o.FACES;
        SNV._SNV_RENDERED_OBJ++;
        if (m->ENVMAP)
            drawEnvironment(*m, o);
    }
    glPopMatrix();
    glDisable(GL_FOG);
}

void SNV_LoadTextures(_SNV_SCENE &SCENE, uint32_t (*LOAD)(const char *NAME, int KIND))
{
    // buf is overwritten by each name, so LOAD must copy the name if it keeps it.
    char buf[256];
    for (int i = 0; i < SCENE.MATERIALS && SCENE.MATERIAL; i++) {
        _SNV_MATERIAL &m = SCENE.MATERIAL[i];
        // MAGTYPE is clamped to 0 .. 3 to form the kind; particle textures always use kind 1.
        int kind = std::clamp(int(m.MAGTYPE), 0, 3);
        m.TEXTURE = m.TEXTURED && m.TEXTNAME.LEN ? int32_t(LOAD(SNV_TextStr(m.TEXTNAME, buf), kind)) : 0;
        m.ENVTEXTURE = m.ENVMAP && m.ENVTEXTNAME.LEN ? int32_t(LOAD(SNV_TextStr(m.ENVTEXTNAME, buf), kind)) : 0;
    }
    for (int i = 0; i < SCENE.OBJECTS && SCENE.OBJ; i++) {
        _SNV_PARTICLEDATA &p = SCENE.OBJ[i].PARTICLE;
        p.TEXTURE = p.ENABLED && p.TEXTURENAME.LEN ? int32_t(LOAD(SNV_TextStr(p.TEXTURENAME, buf), 1)) : 0;
    }
}

void SNV_StencilReceivers(_SNV_SCENE &SCENE, float FRAME)
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    // Colour writes are off and the stencil reference is 0; REPLACE on depth pass writes 0
    // wherever a redrawn surface matches the depth buffer under LEQUAL.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    for (int i = 0; i < SCENE.OBJECTS && SCENE.OBJ; i++) {
        const _SNV_OBJECT &o = SCENE.OBJ[i];
        const _SNV_MATERIAL *m = SNV_ObjMaterial(SCENE, i);
        // Only surfaces that are in the depth buffer can hide a shadow.
        if (!m || !SNV_ObjDrawn(o) || o.RECEIVESHADOW || m->DEPTHTEST != 0 || m->BLEND != 0 || !o.VERTEXVBO ||
            !o.FACEVBO || o.FACES <= 0 || !lodVisible(SCENE, o))
            continue;
        (o.BACKFACECULL ? glEnable : glDisable)(GL_CULL_FACE);
        // setSurface and bindTexture are applied so that alpha-tested holes match the visible
        // image exactly.
        glCullFace(GL_BACK);
        if (m->ALPHATEST != 0) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, m->ALPHATEST);
        } else {
            glDisable(GL_ALPHA_TEST);
        }
        glPushMatrix();
        objectTransform(SCENE, i, FRAME);
        bindTexture(*m);
        setSurface(*m, o, FRAME);
        drawBase(*m, o);
        glPopMatrix();
    }
    glPopAttrib();
}

namespace {

// The background: the fog colour of the first fogged object, so that fog fades into it.
void clearColour(const _SNV_SCENE &SCENE)
{
    // Only the first fogged object counts; with none, the clear colour is black.
    for (int i = 0; i < SCENE.OBJECTS && SCENE.OBJ; i++)
        if (SCENE.OBJ[i].USEFOG) {
            const _SNV_RGBA &c = SCENE.OBJ[i].FOGCOLOR;
            glClearColor(c.R, c.G, c.B, 1);
            return;
        }
    glClearColor(0, 0, 0, 1);
}

}  // namespace

void SNV_DrawFrame(_SNV_SCENE &SCENE, float FRAME, bool SHADOWS)
{
    clearColour(SCENE);
    glClearStencil(0);
    glClearDepth(1);
    // glClear obeys the depth and colour masks, so both are opened first in case an earlier frame
    // left them closed.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    _SNV_RENDERSCENEANIM(SCENE, FRAME);
    // Without a camera nothing was drawn (the log comes from _SNV_RENDERSCENEANIM), so shadows and
    // particles are skipped.
    if (!SNV_HasCamera(SCENE))
        return;
    if (SHADOWS)
        SNV_RenderShadows(SCENE, FRAME);
    // Particles come after the shadows, so they are never darkened, and they use the camera that
    // this frame set up.
    _SNV_GENPARTICLES(SCENE, FRAME);
    _SNV_RENDERPARTICLES(SCENE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    // The texture matrix is reset because the last object's tiling and scrolling would otherwise
    // remain for whoever draws next.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
