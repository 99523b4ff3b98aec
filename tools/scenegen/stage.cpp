// The set: a tiled floor under fog, four stone pillars, a chrome torus knot bobbing in the middle, a
// red ball circling it, a glass ball, a grating, a glowing rune ring, torches and a spark trail;
// eight lights (the sun and a fill light move), and a camera flying round above the casters, so that
// it never enters a shadow volume.
#include <cmath>
#include <vector>

#include "meshgen.h"
#include "scene/scene_build.h"
#include "scenegen.h"

namespace {

// Every key frame below is placed at kFrames * i / keys in integer arithmetic, so the last key
// lands exactly on frame 600. With 12 keys, key 5 falls on 600*5/12 = 250.
constexpr int kFrames = 600;
constexpr float kPi = 3.14159265f;

enum { M_FLOOR, M_STONE, M_CHROME, M_PAINT, M_GLASS, M_GRATE, M_RUNES, M_COUNT };
// O_PILLAR0 + 4 and O_TORCH0 + 2 leave room for four pillars and two torches, which are filled by
// loops. That gives O_COUNT = 13, the object count handed to SNVB_Begin.
enum {
    O_FLOOR,
    O_KNOT,
    O_PILLAR0,
    O_BALL = O_PILLAR0 + 4,
    O_GLASS,
    O_GRATE,
    O_RING,
    O_TORCH0,
    O_TRAIL = O_TORCH0 + 2,
    O_COUNT
};

// The texture names set here must match the files that makeStageTextures writes.
void materials(_SNV_SCENE &S)
{
    _SNV_MATERIAL &floor = SNVB_MATERIAL(S, M_FLOOR, "floor");
    SNV_TextSet(floor.TEXTNAME, "stage_floor.png");
    floor.TEXTURED = true;
    floor.UTILE = floor.VTILE = 6;
    floor.AMBIENT = {0.35f, 0.35f, 0.35f};
    floor.DIFFUSE = {0.9f, 0.9f, 0.9f};

    _SNV_MATERIAL &stone = SNVB_MATERIAL(S, M_STONE, "stone");
    SNV_TextSet(stone.TEXTNAME, "stage_stone.png");
    stone.TEXTURED = true;
    stone.VTILE = 4;
    stone.AMBIENT = {0.3f, 0.3f, 0.3f};

    _SNV_MATERIAL &chrome = SNVB_MATERIAL(S, M_CHROME, "chrome");
    SNV_TextSet(chrome.ENVTEXTNAME, "stage_chrome.png");
    chrome.ENVMAP = true;
    chrome.ENVMAPCOLOR = {0.85f, 0.85f, 0.9f};
    chrome.AMBIENT = {0.1f, 0.1f, 0.12f};
    chrome.DIFFUSE = {0.35f, 0.38f, 0.45f};
    chrome.SPECULAR = {1, 1, 1};
    chrome.SHINE = 80;

    _SNV_MATERIAL &paint = SNVB_MATERIAL(S, M_PAINT, "paint");
    paint.AMBIENT = {0.25f, 0.04f, 0.03f};
    paint.DIFFUSE = {0.85f, 0.12f, 0.08f};
    paint.SPECULAR = {0.8f, 0.8f, 0.8f};
    paint.SHINE = 40;

    _SNV_MATERIAL &glass = SNVB_MATERIAL(S, M_GLASS, "glass");
    glass.BLEND = 2;
    glass.DEPTHTEST = 1;
    glass.CONSTANTALPHA = 0.35f;
    glass.TRANSPARENCY = 0.65f;
    glass.AMBIENT = {0.1f, 0.2f, 0.25f};
    glass.DIFFUSE = {0.4f, 0.8f, 0.9f};
    glass.SPECULAR = {1, 1, 1};
    glass.SHINE = 100;

    _SNV_MATERIAL &grate = SNVB_MATERIAL(S, M_GRATE, "grate");
    SNV_TextSet(grate.TEXTNAME, "stage_grate.png");
    grate.TEXTURED = true;
    grate.ALPHATEST = 0.5f;
    grate.UTILE = 4;
    grate.VTILE = 2;
    grate.AMBIENT = {0.3f, 0.3f, 0.3f};

    _SNV_MATERIAL &runes = SNVB_MATERIAL(S, M_RUNES, "runes");
    SNV_TextSet(runes.TEXTNAME, "stage_runes.png");
    runes.TEXTURED = true;
    runes.RECEIVELIGHT = false;
    runes.BLEND = 1;
    runes.DEPTHTEST = 1;
    runes.TRANSPARENCY = 0.5f;
    runes.UTILE = 6;
    runes.AMBIENT = {1, 1, 1};
}

// Only positions are scaled and moved. Normals are copied unchanged, since a uniform scale keeps
// their directions. No uv is set, and m.v is read in threes.
SNVB_MESH fromTool(const orvtool::Mesh &m, float scale, float dx, float dy, float dz)
{
    SNVB_MESH out;
    for (size_t i = 0; i < m.v.size(); i += 3)
        out.v.insert(out.v.end(), {m.v[i] * scale + dx, m.v[i + 1] * scale + dy, m.v[i + 2] * scale + dz});
    out.n = m.n;
    for (uint32_t f : m.f)
        out.f.push_back(int32_t(f));
    return out;
}

// The grating: an upright panel in the plane y = Y, seen from both sides.
SNVB_MESH panel(float x0, float x1, float y, float z0, float z1)
{
    SNVB_MESH m;
    // The panel has four corners and two triangles, 0-1-2 and 2-3-0, with every normal on -y. The
    // grate object turns BACKFACECULL off, so the panel shows from both sides.
    m.v = {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1};
    m.n = {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0};
    m.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    m.f = {0, 1, 2, 2, 3, 0};
    return m;
}

// A flat ring on the floor, texture u around it.
SNVB_MESH ring(float r0, float r1, float z, int segs)
{
    SNVB_MESH m;
    // The loop makes segs + 1 pairs of vertices, inner at even indices and outer at odd ones. The
    // last pair repeats the first position with u = 1, so the texture wraps without a seam. With
    // 64 segments that is 130 vertices and 128 triangles.
    for (int s = 0; s <= segs; s++) {
        float a = 2 * kPi * float(s) / float(segs), c = std::cos(a), sn = std::sin(a), u = float(s) / float(segs);
        m.v.insert(m.v.end(), {r0 * c, r0 * sn, z, r1 * c, r1 * sn, z});
        m.n.insert(m.n.end(), {0, 0, 1, 0, 0, 1});
        m.uv.insert(m.uv.end(), {u, 0, u, 1});
    }
    for (int s = 0; s < segs; s++) {
        int a = 2 * s;
        // Each segment's quad joins inner a, outer a + 1, and the next pair a + 2, a + 3.
        m.f.insert(m.f.end(), {a, a + 1, a + 3, a + 3, a + 2, a});
    }
    return m;
}

// KEYS + 1 keys over the whole animation round a circle about the z axis, TURN +1 counter-clockwise
// or -1 clockwise seen from above, the height going up and down by WOBBLE three times a round.
std::vector<_SNV_KEYVECTOR> circle(float radius, float z, float phase, int keys, float wobble, float turn = 1)
{
    std::vector<_SNV_KEYVECTOR> k;
    for (int i = 0; i <= keys; i++) {
        float a = phase + turn * 2 * kPi * float(i) / float(keys);
        // The last key (i = keys) comes back to the first key's angle, so the loop closes without
        // a jump. For the ball, 13 keys sit 50 frames apart at radius 3.4, and the height swings
        // between 0.6 and 1.6.
        k.push_back({kFrames * i / keys, radius * std::cos(a), radius * std::sin(a), z + wobble * std::sin(3 * a)});
    }
    return k;
}

// Fog is applied to every object that exists when this runs, so buildStage calls it after
// objects().
void setFog(_SNV_SCENE &S)
{
    for (int i = 0; i < S.OBJECTS; i++) {
        _SNV_OBJECT &o = S.OBJ[i];
        o.USEFOG = true;
        o.FOGMODE = 0;
        o.FOGPARAM = {0.03f, 14, 42};
        o.FOGCOLOR = {0.04f, 0.05f, 0.09f, 1};
    }
}

// The emitting object itself is hidden and takes no shadow; only its particles show. The torches
// rise at 0.035 and the trail at 0.004.
void emitter(_SNV_OBJECT &o, _SNV_RGB colour, uint8_t attrib, int rate, float rise)
{
    o.VISIBLE = false;
    o.RECEIVESHADOW = false;
    _SNV_PARTICLEDATA &p = o.PARTICLE;
    p.ENABLED = true;
    p.NEWPARTICLE = rate;
    p.POWER = 1;
    p.DELTAPOWER = 0.025f;
    p.DELTAVECTOR = {0, 0, rise, 0};
    p.DELTAVECTORSPREAD = {0.012f, 0.012f, 0.015f, 0};
    p.COLOR = colour;
    p.COLORSPREAD = {0.08f, 0.08f, 0.05f};
    p.COLORATTRIB = attrib;
    p.SIZE = 0.3f;
    SNV_TextSet(p.TEXTURENAME, "stage_spark.png");
}

void objects(_SNV_SCENE &S)
{
    SNVB_OBJECT(S, O_FLOOR, "floor", M_FLOOR, SNVB_Grid(-12, -12, 12, 12, 0, 16));

    _SNV_OBJECT &knot = SNVB_OBJECT(S, O_KNOT, "knot", M_CHROME, fromTool(makeTorusKnot(), 1.4f, 0, 0, 2.3f));
    knot.CASTSHADOW = true;
    std::vector<_SNV_KEYVECTOR> bob;
    // Nine keys sit 75 frames apart, alternating -0.15 and 0.45. Key 8 is even and so equals key
    // 0, which makes the bob loop.
    for (int i = 0; i <= 8; i++)
        bob.push_back({kFrames * i / 8, 0, 0, i % 2 ? 0.45f : -0.15f});
    SNVB_ObjectKeys(knot, bob);

    for (int i = 0; i < 4; i++) {
        // Bit 0 of i picks x and bit 1 picks y. Pillar 0 stands at (-5,-5), 1 at (5,-5), 2 at
        // (-5,5) and 3 at (5,5).
        float x = i & 1 ? 5.f : -5.f, y = i & 2 ? 5.f : -5.f;
        std::string name = "pillar" + std::to_string(i);
        SNVB_OBJECT(S, O_PILLAR0 + i, name.c_str(), M_STONE, SNVB_Box(x, y, 2, 0.4f, 0.4f, 2)).CASTSHADOW = true;
    }

    _SNV_OBJECT &ball = SNVB_OBJECT(S, O_BALL, "ball", M_PAINT, SNVB_Sphere(0, 0, 0, 0.55f, 24));
    ball.CASTSHADOW = true;
    SNVB_ObjectKeys(ball, circle(3.4f, 1.1f, 0, 12, 0.5f));

    _SNV_OBJECT &glass = SNVB_OBJECT(S, O_GLASS, "glass", M_GLASS, SNVB_Sphere(-2.8f, 3.2f, 1.0f, 0.9f, 32));
    glass.PASSNO = 1;
    glass.RECEIVESHADOW = false;

    _SNV_OBJECT &grate = SNVB_OBJECT(S, O_GRATE, "grate", M_GRATE, panel(-3.5f, 3.5f, -5.5f, 0, 2.6f));
    grate.BACKFACECULL = false;

    _SNV_OBJECT &runes = SNVB_OBJECT(S, O_RING, "runes", M_RUNES, ring(2.2f, 2.9f, 0.02f, 64));
    runes.PASSNO = 2;
    runes.RECEIVESHADOW = false;
    runes.UVDELTA = {0.002f, 0, 0, 0};

    for (int i = 0; i < 2; i++) {
        float x = i ? 5.f : -5.f;
        std::string name = "torch" + std::to_string(i);
        // The torches stand at the x and y of pillars 2 and 3.
        _SNV_OBJECT &t = SNVB_OBJECT(S, O_TORCH0 + i, name.c_str(), M_STONE, SNVB_Box(x, 5, 4.15f, 0.2f, 0.2f, 0.1f));
        emitter(t, {1, 0.55f, 0.15f}, 0, 5, 0.035f);
    }
    _SNV_OBJECT &trail = SNVB_OBJECT(S, O_TRAIL, "trail", M_STONE, SNVB_Box(0, 0, 0, 0.3f, 0.3f, 0.3f));
    emitter(trail, {0.35f, 0.6f, 1}, 1, 3, 0.004f);
    trail.PARTICLE.SIZE = 0.18f;
    // The trail uses the same circle as the ball, so its sparks follow the ball's path.
    SNVB_ObjectKeys(trail, circle(3.4f, 1.1f, 0, 12, 0.5f));
}

void lights(_SNV_SCENE &S)
{
    SNVB_Light(S, 0, "sun", {6, 0, 11, 0}, {1, 0.95f, 0.85f}, {0.08f, 0.08f, 0.1f});
    // The sun's keys start 0.6 radian round from the position it was created at, on a flat circle
    // of radius 6 at height 11.
    SNVB_LightKeys(S.LIGHT[0], circle(6, 11, 0.6f, 8, 0));
    SNVB_Light(S, 1, "lamp", {-3, -2, 6.5f, 0}, {0.55f, 0.35f, 0.2f}, {0, 0, 0});
    const struct {
        const char *name;
        _SNV_VECTOR pos;
        _SNV_RGB colour;
    } fills[] = {{"blue", {8, 0, 3, 0}, {0.05f, 0.08f, 0.2f}},    {"teal", {-8, 0, 3, 0}, {0.04f, 0.15f, 0.13f}},
                 {"violet", {0, 8, 4, 0}, {0.14f, 0.05f, 0.18f}}, {"green", {0, -8, 4, 0}, {0.05f, 0.14f, 0.05f}},
                 {"warm", {6, 6, 2, 0}, {0.16f, 0.1f, 0.04f}},    {"cool", {-6, -6, 2, 0}, {0.06f, 0.08f, 0.14f}}};
    // The fills take slots 2 to 7, so S.LIGHT[4] below is fills[2].
    for (int i = 0; i < 6; i++)
        SNVB_Light(S, 2 + i, fills[i].name, fills[i].pos, fills[i].colour, {0, 0, 0});
    // The violet fill circles the set the other way round.
    SNVB_LightKeys(S.LIGHT[4], circle(8, 4, kPi / 2, 6, 0.5f, -1));
}

void camera(_SNV_SCENE &S)
{
    std::vector<_SNV_KEYVECTOR> pos, target;
    const int keys = 12;
    for (int i = 0; i <= keys; i++) {
        // The path starts at -π/2, so the first key is (0, -12, 6.5). The radius 12 - 2.5 sin 2a
        // stays between 9.5 and 14.5, the height between 5.3 and 7.7. The target stays within 0.8
        // of the middle, at height 1.6.
        float a = -kPi / 2 + 2 * kPi * float(i) / float(keys);
        float radius = 12 - 2.5f * std::sin(2 * a), z = 6.5f + 1.2f * std::cos(3 * a);
        int key = kFrames * i / keys;
        pos.push_back({key, radius * std::cos(a), radius * std::sin(a), z});
        target.push_back({key, 0.8f * std::sin(a), 0.8f * std::cos(a), 1.6f});
    }
    SNVB_Camera(S, pos, target);
}

}  // namespace

// Materials come before the objects that reference them, and fog after all objects. SNV_Derive
// runs last, and any nonzero result from it returns false, as an allocation failure in SNVB_Begin
// does.
bool buildStage(_SNV_SCENE &S)
{
    if (!SNVB_Begin(S, "stage", kFrames, M_COUNT, O_COUNT))
        return false;
    S.CAMFOV = 0.9f;
    S.CAMNEAR = 0.3f;
    S.CAMFAR = 80;
    S.DRAWDISTANCE = 60;
    S.SHADOWVALUE = 0.45f;
    materials(S);
    objects(S);
    lights(S);
    camera(S);
    setFog(S);
    return SNV_Derive(S) == 0;
}
