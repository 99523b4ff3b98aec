// The conversion from the library's scene to ours: meshes placed by their nodes, materials,
// node animation sampled into position tracks, camera, lights, Z up, fitted to a common size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include <assimp/GltfMaterial.h>
#include <assimp/scene.h>

#include "scene/import/import_int.h"
#include "scene/scene_build.h"

namespace {

using M4 = aiMatrix4x4;
using V3 = aiVector3D;

constexpr float kSize = 10;  // the fitted scene's largest extent
constexpr int kMaxElements = _SNV_MAXELEMENTS - 1;
constexpr int kMaxDepth = 256;              // node nesting deeper than this is refused
constexpr int kMaxFrames = 100000;          // longer animations are cut
constexpr int kFlightFrames = 360;          // the generated camera flight, once round
constexpr size_t kMaxShadowFaces = 300000;  // beyond this, stencil shadows cost seconds a frame

// One object to be: a mesh placed by a node, in the file's space at frame 0.
struct Part {
    std::string name;
    int material = -1;
    SNVB_MESH mesh;
    V3 centre;                          // of the mesh in its node's space
    std::vector<const aiNode *> chain;  // root ... node
    std::vector<V3> track;              // the centre in the file's space per frame; empty: it does not move
    std::vector<const aiNode *> bone;   // a skinned mesh's main bone, root ... bone: it moves the mesh
    M4 offset;                          // mesh space to the bone's space
};

struct Light {
    std::string name;
    V3 pos;  // in the file's space
    aiColor3D colour;
    float weight;
};

struct Conv {
    const aiScene &ai;
    const IMPORT_OPTIONS &o;
    IMPORT_RESULT &r;
    std::map<std::string, const aiNodeAnim *> channels;
    double ticksPerFrame = 0;
    int animFrames = 0;
    std::vector<Part> parts;
    std::set<const aiNode *> seen;
    M4 up;  // the file's space to Z up
    float scale = 1;
    V3 shift;
};

bool fail(Conv &c, const std::string &why)
{
    c.r.ERROR = why;
    return false;
}

void progress(Conv &c, const std::string &line)
{
    if (c.o.PROGRESS)
        c.o.PROGRESS(line.c_str());
}

bool finite(const V3 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string nameOf(const aiString &s, const std::string &fallback)
{
    return s.length > 0 && s.length < MAXLEN ? std::string(s.C_Str()) : fallback;
}

// Z up: files say Y up unless their metadata or the caller name Z.
M4 upAxis(const aiScene &ai, int given)
{
    int32_t axis = given == 2 ? 2 : 1;
    if (ai.mMetaData)
        ai.mMetaData->Get("UpAxis", axis);
    if (axis == 2)
        return M4();
    return M4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);  // (x, y, z) -> (x, -z, y)
}

template <class K>
size_t keyBefore(const K *keys, unsigned n, double t)
{
    size_t i = 0;
    while (i + 1 < n && keys[i + 1].mTime <= t)
        i++;
    return i;
}

// The value of a key track at T: held before the first and after the last key, MIX between two.
template <class K, class V, class Mix>
V keyAt(const K *k, unsigned n, double t, V fallback, Mix mix)
{
    if (!k || n == 0)
        return fallback;
    size_t i = keyBefore(k, n, t);
    if (i + 1 >= n || !(t > k[i].mTime))
        return k[i].mValue;
    double span = k[i + 1].mTime - k[i].mTime;
    return mix(k[i].mValue, k[i + 1].mValue, span > 0 ? float((t - k[i].mTime) / span) : 0);
}

V3 vectorAt(const aiVectorKey *k, unsigned n, double t, V3 fallback)
{
    return keyAt(k, n, t, fallback, [](const V3 &a, const V3 &b, float f) { return a + (b - a) * f; });
}

aiQuaternion rotationAt(const aiQuatKey *k, unsigned n, double t, aiQuaternion fallback)
{
    return keyAt(k, n, t, fallback, [](const aiQuaternion &a, const aiQuaternion &b, float f) {
        aiQuaternion q;
        aiQuaternion::Interpolate(q, a, b, f);
        return q.Normalize();
    });
}

M4 localAt(const Conv &c, const aiNode *n, double ticks)
{
    auto ch = c.channels.find(n->mName.C_Str());
    if (ch == c.channels.end())
        return n->mTransformation;
    V3 s, p;
    aiQuaternion q;
    n->mTransformation.Decompose(s, q, p);
    const aiNodeAnim *a = ch->second;
    s = vectorAt(a->mScalingKeys, a->mNumScalingKeys, ticks, s);
    q = rotationAt(a->mRotationKeys, a->mNumRotationKeys, ticks, q);
    p = vectorAt(a->mPositionKeys, a->mNumPositionKeys, ticks, p);
    return M4(s, q, p);
}

M4 globalAt(const Conv &c, const std::vector<const aiNode *> &chain, double ticks)
{
    M4 g;
    for (const aiNode *n : chain)
        g = g * localAt(c, n, ticks);
    return g;
}

bool moves(const Conv &c, const std::vector<const aiNode *> &chain)
{
    if (c.animFrames <= 0)
        return false;
    for (const aiNode *n : chain)
        if (c.channels.count(n->mName.C_Str()))
            return true;
    return false;
}

// The first animation's node channels and its length in our frames.
void readAnimation(Conv &c)
{
    if (c.ai.mNumAnimations == 0 || !c.ai.mAnimations || !c.ai.mAnimations[0])
        return;
    const aiAnimation &a = *c.ai.mAnimations[0];
    if (c.ai.mNumAnimations > 1)
        c.r.WARNINGS.push_back(std::to_string(c.ai.mNumAnimations) + " animations: the first is played");
    if (a.mNumMorphMeshChannels > 0 || a.mNumMeshChannels > 0)
        c.r.WARNINGS.push_back("morph and mesh animation are not played (the engine moves whole objects)");
    for (unsigned i = 0; i < a.mNumChannels && a.mChannels; i++)
        if (a.mChannels[i])
            c.channels[a.mChannels[i]->mNodeName.C_Str()] = a.mChannels[i];
    double tps = a.mTicksPerSecond > 0 ? a.mTicksPerSecond : 25;
    double seconds = a.mDuration / tps;
    if (c.channels.empty() || !std::isfinite(seconds) || seconds <= 0)
        return;
    double frames = std::ceil(seconds * c.o.FPS);
    if (frames > kMaxFrames) {
        c.r.WARNINGS.push_back("animation cut to " + std::to_string(kMaxFrames) + " frames");
        frames = kMaxFrames;
    }
    c.animFrames = std::max(1, int(frames));
    c.ticksPerFrame = tps / c.o.FPS;
}

// Where the node NAME stands at frame 0 (its global transform), or false when no node has that name.
bool nodeChain(const aiNode *n, const aiString &name, std::vector<const aiNode *> &chain, int depth = 0)
{
    if (!n || depth > kMaxDepth)
        return false;
    chain.push_back(n);
    if (n->mName == name)
        return true;
    for (unsigned i = 0; i < n->mNumChildren && n->mChildren; i++)
        if (nodeChain(n->mChildren[i], name, chain, depth + 1))
            return true;
    chain.pop_back();
    return false;
}

// The engine has no skinning: a skinned mesh moves whole with the bone that carries most of its weight.
void mainBone(Conv &c, const aiMesh &m, const std::string &name, Part &p)
{
    const aiBone *best = nullptr;
    float most = -1;
    for (unsigned b = 0; b < m.mNumBones && m.mBones; b++) {
        const aiBone *bone = m.mBones[b];
        float sum = 0;
        for (unsigned w = 0; bone && w < bone->mNumWeights && bone->mWeights; w++)
            sum += bone->mWeights[w].mWeight;
        if (bone && sum > most)
            best = bone, most = sum;
    }
    if (best && nodeChain(c.ai.mRootNode, best->mName, p.bone))
        p.offset = best->mOffsetMatrix;
    else
        p.bone.clear();
    c.r.WARNINGS.push_back("mesh " + name + ": skinned, shown in its bind pose" +
                           (p.bone.empty() ? std::string() : ", moved whole with its main bone"));
}

// Mesh MI placed by GLOBAL, welded as the library joined it: triangles only, positions checked.
bool addMesh(Conv &c, unsigned mi, const std::vector<const aiNode *> &chain)
{
    if (mi >= c.ai.mNumMeshes || !c.ai.mMeshes || !c.ai.mMeshes[mi])
        return fail(c, "a node names mesh " + std::to_string(mi) + " of " + std::to_string(c.ai.mNumMeshes));
    const aiMesh &m = *c.ai.mMeshes[mi];
    std::string name = nameOf(m.mName, "mesh" + std::to_string(mi));
    if (m.mNumVertices > unsigned(kMaxElements) || m.mNumFaces > unsigned(kMaxElements))
        return fail(c, "mesh " + name + ": " + std::to_string(m.mNumVertices) + " vertices and " +
                           std::to_string(m.mNumFaces) + " faces, more than the " + std::to_string(kMaxElements) +
                           " one object of our scenes holds");
    if (m.mNumVertices > 0 && !m.mVertices)
        return fail(c, "mesh " + name + ": vertices counted but missing");
    Part p;
    if (m.HasBones())
        mainBone(c, m, name, p);
    p.name = name;
    p.material = m.mMaterialIndex < c.ai.mNumMaterials ? int(m.mMaterialIndex) : -1;
    p.chain = chain;
    const M4 g = globalAt(c, chain, 0);
    aiMatrix3x3 nrm = aiMatrix3x3(g);
    nrm.Inverse().Transpose();
    const bool flip = nrm.Determinant() < 0;
    const bool uv = m.mTextureCoords[0] != nullptr, normals = m.mNormals != nullptr;
    V3 sum;
    for (unsigned i = 0; i < m.mNumVertices; i++) {
        const V3 &v = m.mVertices[i];
        if (!finite(v))
            return fail(c, "mesh " + name + ": vertex " + std::to_string(i) + " is not a finite position");
        sum += v;
        V3 w = g * v;
        p.mesh.v.insert(p.mesh.v.end(), {w.x, w.y, w.z});
        if (normals) {
            V3 n = nrm * m.mNormals[i];
            n = finite(n) && n.SquareLength() > 0 ? n.Normalize() : V3(0, 0, 1);
            p.mesh.n.insert(p.mesh.n.end(), {n.x, n.y, n.z});
        }
        if (uv) {
            V3 t = m.mTextureCoords[0][i];
            // Our images load top row first: v runs the other way.
            p.mesh.uv.insert(p.mesh.uv.end(), {std::isfinite(t.x) ? t.x : 0, std::isfinite(t.y) ? 1 - t.y : 0});
        }
    }
    if (m.mNumVertices > 0)
        p.centre = sum / float(m.mNumVertices);
    unsigned skipped = 0;
    for (unsigned f = 0; f < m.mNumFaces && m.mFaces; f++) {
        const aiFace &face = m.mFaces[f];
        if (face.mNumIndices != 3 || !face.mIndices) {
            skipped++;
            continue;
        }
        const unsigned *ix = face.mIndices;
        if (ix[0] >= m.mNumVertices || ix[1] >= m.mNumVertices || ix[2] >= m.mNumVertices)
            return fail(c, "mesh " + name + ": face " + std::to_string(f) + " names a vertex outside the mesh");
        p.mesh.f.insert(p.mesh.f.end(), {int32_t(ix[0]), int32_t(flip ? ix[2] : ix[1]), int32_t(flip ? ix[1] : ix[2])});
    }
    if (skipped)
        c.r.WARNINGS.push_back("mesh " + name + ": " + std::to_string(skipped) + " points and lines dropped");
    if (p.mesh.f.empty())
        return true;
    c.parts.push_back(std::move(p));
    return true;
}

bool walk(Conv &c, const aiNode *n, std::vector<const aiNode *> &chain)
{
    if (!n)
        return true;
    if (chain.size() >= kMaxDepth)
        return fail(c, "nodes nested deeper than " + std::to_string(kMaxDepth));
    if (!c.seen.insert(n).second)
        return fail(c, "node " + nameOf(n->mName, "?") + " appears twice in the hierarchy");
    chain.push_back(n);
    for (unsigned i = 0; i < n->mNumMeshes && n->mMeshes; i++)
        if (!addMesh(c, n->mMeshes[i], chain))
            return false;
    if (c.parts.size() >= size_t(_SNV_MAXOBJECTS - 2))
        return fail(c, "more than " + std::to_string(_SNV_MAXOBJECTS - 2) + " placed meshes, the most our scenes hold");
    for (unsigned i = 0; i < n->mNumChildren && n->mChildren; i++)
        if (!walk(c, n->mChildren[i], chain))
            return false;
    chain.pop_back();
    return true;
}

// A camera's or light's position in its node's space. Some formats give the node's own translation
// there as well; counted twice it would put the camera twice as far out.
V3 ownPosition(const std::vector<const aiNode *> &chain, const V3 &given)
{
    if (chain.empty())
        return given;
    const M4 &t = chain.back()->mTransformation;
    V3 local(t.a4, t.b4, t.c4);
    return (local - given).Length() <= 1e-4f * (1 + given.Length()) ? V3() : given;
}

V3 toOurs(const Conv &c, const V3 &p)
{
    return (c.up * p) * c.scale + c.shift;
}

V3 dirToOurs(const Conv &c, const V3 &d)
{
    return aiMatrix3x3(c.up) * d;
}

// Scale and shift so that the scene's largest extent is kSize, centred over the origin, standing on z = 0.
bool fit(Conv &c, V3 &lo, V3 &hi)
{
    lo = V3(1e30f, 1e30f, 1e30f), hi = V3(-1e30f, -1e30f, -1e30f);
    for (const Part &p : c.parts)
        for (size_t i = 0; i + 2 < p.mesh.v.size(); i += 3) {
            V3 w = c.up * V3(p.mesh.v[i], p.mesh.v[i + 1], p.mesh.v[i + 2]);
            lo = V3(std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z));
            hi = V3(std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z));
        }
    V3 ext = hi - lo;
    float most = std::max({ext.x, ext.y, ext.z});
    if (!std::isfinite(most))
        return fail(c, "the scene's bounds are not finite");
    c.scale = most > 1e-20f ? kSize / most : 1;
    c.shift = V3(-(lo.x + hi.x) / 2, -(lo.y + hi.y) / 2, -lo.z) * c.scale;
    lo = lo * c.scale + c.shift;
    hi = hi * c.scale + c.shift;
    return true;
}

float luminance(const aiColor3D &k)
{
    return 0.299f * k.r + 0.587f * k.g + 0.114f * k.b;
}

_SNV_RGB rgb(const aiColor3D &k, float f = 1)
{
    auto c = [f](float v) { return std::isfinite(v) ? std::clamp(v * f, 0.0f, 1.0f) : 0.0f; };
    return {c(k.r), c(k.g), c(k.b)};
}

void material(Conv &c, IMPORT_TEXTURES &tex, _SNV_SCENE &S, unsigned i, std::vector<uint8_t> &twoSided,
              std::vector<uint8_t> &blended)
{
    const aiMaterial *am = c.ai.mMaterials ? c.ai.mMaterials[i] : nullptr;
    aiString name;
    if (am)
        am->Get(AI_MATKEY_NAME, name);
    _SNV_MATERIAL &m = SNVB_MATERIAL(S, int(i), nameOf(name, "material" + std::to_string(i)).c_str());
    if (!am)
        return;
    aiColor4D base(0.8f, 0.8f, 0.8f, 1);
    if (am->Get(AI_MATKEY_BASE_COLOR, base) != AI_SUCCESS)
        am->Get(AI_MATKEY_COLOR_DIFFUSE, base);
    aiColor3D diffuse(base.r, base.g, base.b), emissive(0, 0, 0), specular(0, 0, 0);
    float opacity = std::isfinite(base.a) ? base.a : 1, shininess = 0, roughness = -1, metallic = 0;
    am->Get(AI_MATKEY_OPACITY, opacity);
    am->Get(AI_MATKEY_COLOR_EMISSIVE, emissive);
    am->Get(AI_MATKEY_COLOR_SPECULAR, specular);
    am->Get(AI_MATKEY_SHININESS, shininess);
    am->Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
    am->Get(AI_MATKEY_METALLIC_FACTOR, metallic);
    m.DIFFUSE = rgb(diffuse);
    m.AMBIENT = rgb(diffuse);
    if (roughness >= 0 && roughness <= 1) {  // metal-roughness: a plain highlight where the surface is smooth
        float gloss = 1 - roughness;
        aiColor3D tint = metallic > 0.5f ? diffuse : aiColor3D(1, 1, 1);
        m.SPECULAR = rgb(tint, 0.5f * gloss * gloss);
        m.SHINE = int(2 + 126 * gloss * gloss);
    } else {
        m.SPECULAR = rgb(specular);
        m.SHINE = std::isfinite(shininess) ? std::clamp(int(shininess), 1, 128) : 20;
    }
    if (luminance(emissive) > 0.05f && luminance(emissive) >= 0.5f * luminance(diffuse)) {
        m.RECEIVELIGHT = false;  // a light source of its own: drawn in its colour, bright enough to glow
        m.AMBIENT = rgb(emissive);
    }
    aiString path;
    if (am->GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS ||
        am->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
        SNV_TextSet(m.TEXTNAME, IMPORT_Texture(tex, path.C_Str(), c.o, c.r).c_str());
        m.TEXTURED = true;
        m.AMBIENT = m.DIFFUSE;
    }
    aiString mode;
    am->Get(AI_MATKEY_GLTF_ALPHAMODE, mode);
    float cutoff = 0.5f;
    am->Get(AI_MATKEY_GLTF_ALPHACUTOFF, cutoff);
    if (std::string(mode.C_Str()) == "MASK") {
        m.ALPHATEST = std::isfinite(cutoff) ? std::clamp(cutoff, 0.0f, 1.0f) : 0.5f;
        m.TEXTURETYPE = 32;
    } else if (std::string(mode.C_Str()) == "BLEND" || (std::isfinite(opacity) && opacity < 0.999f)) {
        m.BLEND = 2;
        m.DEPTHTEST = 1;  // tested, not written: what lies behind still shows
        m.CONSTANTALPHA = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1;
        m.TEXTURETYPE = 32;
        blended[i] = 1;
    }
    int two = 0;
    am->Get(AI_MATKEY_TWOSIDED, two);
    twoSided[i] = two != 0;
}

// The file's lights, placed in our space; directional ones far along their direction.
std::vector<Light> fileLights(Conv &c, V3 lo, V3 hi)
{
    std::vector<Light> out;
    const V3 centre = (lo + hi) * 0.5f;
    for (unsigned i = 0; i < c.ai.mNumLights && c.ai.mLights; i++) {
        const aiLight *l = c.ai.mLights[i];
        if (!l || l->mType == aiLightSource_AMBIENT)
            continue;
        std::vector<const aiNode *> chain;
        M4 g = nodeChain(c.ai.mRootNode, l->mName, chain) ? globalAt(c, chain, 0) : M4();
        Light k{nameOf(l->mName, "light" + std::to_string(i)), {}, l->mColorDiffuse, luminance(l->mColorDiffuse)};
        if (l->mType == aiLightSource_DIRECTIONAL) {
            V3 d = dirToOurs(c, aiMatrix3x3(g) * l->mDirection);
            d = finite(d) && d.SquareLength() > 0 ? d.Normalize() : V3(0, 0, -1);
            k.pos = centre - d * (5 * kSize);
        } else {
            k.pos = toOurs(c, g * ownPosition(chain, l->mPosition));
        }
        if (finite(k.pos) && std::isfinite(k.weight) && k.weight > 0)
            out.push_back(k);
    }
    std::stable_sort(out.begin(), out.end(), [](const Light &a, const Light &b) { return a.weight > b.weight; });
    if (out.size() > _SNV_LIGHTS) {
        c.r.WARNINGS.push_back(std::to_string(out.size()) + " lights: the brightest " + std::to_string(_SNV_LIGHTS) +
                               " kept");
        out.resize(_SNV_LIGHTS);
    }
    return out;
}

void lights(Conv &c, _SNV_SCENE &S, V3 lo, V3 hi)
{
    std::vector<Light> ls = fileLights(c, lo, hi);
    const V3 centre = (lo + hi) * 0.5f;
    if (ls.empty()) {  // a key light high in front and a fill from the other side
        SNVB_Light(S, 0, "key", {centre.x + 0.6f * kSize, centre.y - 0.8f * kSize, hi.z + 3 * kSize, 0},
                   {0.9f, 0.88f, 0.82f}, {0.15f, 0.15f, 0.17f});
        SNVB_Light(S, 1, "fill", {centre.x - 0.9f * kSize, centre.y + 0.5f * kSize, hi.z + 2.5f * kSize, 0},
                   {0.08f, 0.085f, 0.1f}, {0.05f, 0.05f, 0.06f});  // below a tenth: casts no second shadow
        return;
    }
    float most = 0;
    for (const Light &l : ls)
        most = std::max({most, l.colour.r, l.colour.g, l.colour.b});
    const float norm = most > 1 ? 1 / most : 1;  // photometric intensities brought into 0 .. 1
    for (size_t i = 0; i < ls.size(); i++)
        SNVB_Light(S, int(i), ls[i].name.c_str(), {ls[i].pos.x, ls[i].pos.y, ls[i].pos.z, 0}, rgb(ls[i].colour, norm),
                   i == 0 ? _SNV_RGB{0.12f, 0.12f, 0.14f} : _SNV_RGB{0, 0, 0});
}

_SNV_KEYVECTOR key(int frame, V3 v)
{
    return {frame, v.x, v.y, v.z};
}

// Whether a camera at P looking along D has the scene's middle within its view (half angle HALF).
bool seesMiddle(V3 p, V3 d, V3 lo, V3 hi, float half)
{
    V3 to = (lo + hi) * 0.5f - p;
    if (to.Length() <= 0.5f * (hi - lo).Length())
        return true;  // inside the bounds: something is in view
    return (to.Normalize() * d.Normalize()) >= std::cos(std::min(half * 1.5f, 1.5f));
}

// The file's first camera, moving with its node; false when the file has none or it does not look at
// the scene at its start (camera conventions differ between formats: a flight is better than black).
bool fileCamera(Conv &c, _SNV_SCENE &S, V3 lo, V3 hi)
{
    if (c.ai.mNumCameras == 0 || !c.ai.mCameras || !c.ai.mCameras[0])
        return false;
    const aiCamera &cam = *c.ai.mCameras[0];
    std::vector<const aiNode *> chain;
    if (!nodeChain(c.ai.mRootNode, cam.mName, chain))
        chain.clear();
    std::vector<_SNV_KEYVECTOR> pos, target;
    const int frames = moves(c, chain) ? c.animFrames : 0;
    for (int f = 0; f <= frames; f++) {
        M4 g = globalAt(c, chain, f * c.ticksPerFrame);
        V3 p = toOurs(c, g * ownPosition(chain, cam.mPosition));
        V3 d = dirToOurs(c, aiMatrix3x3(g) * cam.mLookAt);
        if (!finite(p) || !finite(d) || d.SquareLength() <= 0)
            return false;
        pos.push_back(key(f, p));
        target.push_back(key(f, p + d.Normalize() * kSize));
    }
    float aspect = cam.mAspect > 0 && std::isfinite(cam.mAspect) ? cam.mAspect : 16.0f / 9;
    float half = cam.mHorizontalFOV > 0.01f && cam.mHorizontalFOV < 1.55f ? cam.mHorizontalFOV : 0.6f;
    const _SNV_KEYVECTOR &p0 = pos[0], &t0 = target[0];
    if (!seesMiddle(V3(p0.X, p0.Y, p0.Z), V3(t0.X - p0.X, t0.Y - p0.Y, t0.Z - p0.Z), lo, hi, half)) {
        c.r.WARNINGS.push_back("camera " + nameOf(cam.mName, "0") + " does not look at the scene: a flight instead");
        return false;
    }
    SNVB_Camera(S, pos, target);
    S.CAMFOV = 2 * std::atan(std::tan(half) / aspect);
    return true;
}

// A flight once round the scene's bounds, a little above them, looking at their middle.
void flight(_SNV_SCENE &S, V3 lo, V3 hi)
{
    const V3 centre = (lo + hi) * 0.5f;
    const float r = 1.8f * kSize, z = hi.z + 0.6f * kSize;
    std::vector<_SNV_KEYVECTOR> pos, target;
    for (int k = 0; k <= 8; k++) {
        float a = float(M_PI) * (0.25f * float(k) - 0.5f);
        int frame = S.FRAMES * k / 8;
        pos.push_back(key(frame, V3(centre.x + r * std::cos(a), centre.y + r * std::sin(a), z)));
        target.push_back(key(frame, V3(centre.x, centre.y, centre.z * 0.7f)));
    }
    SNVB_Camera(S, pos, target);
}

bool closedTrack(const std::vector<V3> &t)
{
    for (const V3 &v : t)
        if (!(v - t[0]).Equal(V3(), 1e-6f))
            return false;
    return true;
}

// Position keys of a moving part: its centre's way from where it stands at frame 0, keys that a line
// between their neighbours gives left out.
std::vector<_SNV_KEYVECTOR> trackKeys(const Conv &c, const Part &p)
{
    std::vector<_SNV_KEYVECTOR> keys;
    const size_t n = p.track.size();
    auto at = [&](size_t f) { return aiMatrix3x3(c.up) * (p.track[f] - p.track[0]) * c.scale; };
    for (size_t f = 0; f < n; f++) {
        if (f > 0 && f + 1 < n && !keys.empty()) {
            V3 a(keys.back().X, keys.back().Y, keys.back().Z), b = at(f + 1);
            float t = float(f - size_t(keys.back().KEY)) / float(f + 1 - size_t(keys.back().KEY));
            if ((a + (b - a) * t - at(f)).Length() < 1e-4f * kSize)
                continue;
        }
        keys.push_back(key(int(f), at(f)));
    }
    return keys;
}

// True when B turns or scales against A (their 3 x 3 parts differ), beyond rounding.
bool turned(const M4 &a, const M4 &b)
{
    for (unsigned i = 0; i < 3; i++)
        for (unsigned j = 0; j < 3; j++)
            if (std::fabs(a[i][j] - b[i][j]) > 1e-4f * (1 + std::fabs(a[i][j])))
                return true;
    return false;
}

void sample(Conv &c)
{
    for (Part &p : c.parts) {
        const bool skinned = !p.bone.empty();
        if (!moves(c, skinned ? p.bone : p.chain))
            continue;
        M4 first;
        bool turns = false;
        for (int f = 0; f <= c.animFrames; f++) {
            const M4 g = skinned ? globalAt(c, p.bone, f * c.ticksPerFrame) * p.offset
                                 : globalAt(c, p.chain, f * c.ticksPerFrame);
            if (f == 0)
                first = g;
            turns = turns || turned(first, g);
            p.track.push_back(g * p.centre);
        }
        // The engine's tracks move objects; they cannot turn or scale them.
        if (turns)
            c.r.WARNINGS.push_back("object " + p.name +
                                   ": turns or changes size in its animation; only its movement is kept");
        if (closedTrack(p.track) || !std::all_of(p.track.begin(), p.track.end(), finite))
            p.track.clear();
    }
}

void place(Conv &c, SNVB_MESH &m)
{
    const aiMatrix3x3 r(c.up);
    for (size_t i = 0; i + 2 < m.v.size(); i += 3) {
        V3 w = toOurs(c, V3(m.v[i], m.v[i + 1], m.v[i + 2]));
        m.v[i] = w.x, m.v[i + 1] = w.y, m.v[i + 2] = w.z;
    }
    for (size_t i = 0; i + 2 < m.n.size(); i += 3) {
        V3 n = r * V3(m.n[i], m.n[i + 1], m.n[i + 2]);
        m.n[i] = n.x, m.n[i + 1] = n.y, m.n[i + 2] = n.z;
    }
}

bool build(Conv &c, _SNV_SCENE &S, const std::string &name, IMPORT_TEXTURES &tex)
{
    V3 lo, hi;
    if (!fit(c, lo, hi))
        return false;
    const int materials = int(c.ai.mNumMaterials), objects = int(c.parts.size());
    size_t faces = 0;
    for (const Part &p : c.parts)
        faces += p.mesh.f.size() / 3;
    const bool shadows = faces <= kMaxShadowFaces;
    if (!shadows)
        c.r.WARNINGS.push_back(std::to_string(faces) + " faces: too many to cast stencil shadows at a frame rate");
    if (materials >= _SNV_MAXMATERIALS - 1)
        return fail(c, std::to_string(materials) + " materials, more than the " +
                           std::to_string(_SNV_MAXMATERIALS - 2) + " our scenes hold");
    const int frames = std::max(c.animFrames, c.ai.mNumCameras ? 1 : kFlightFrames);
    if (!SNVB_Begin(S, name.c_str(), frames, materials + 1, objects + 1))
        return fail(c, "out of memory");
    std::vector<uint8_t> twoSided(size_t(materials) + 1), blended(size_t(materials) + 1);
    for (int i = 0; i < materials; i++)
        material(c, tex, S, unsigned(i), twoSided, blended);
    const int grey = materials;
    SNVB_MATERIAL(S, grey, "import_ground").DIFFUSE = {0.55f, 0.55f, 0.52f};
    S.MATERIAL[grey].AMBIENT = S.MATERIAL[grey].DIFFUSE;
    for (int i = 0; i < objects; i++) {
        Part &p = c.parts[size_t(i)];
        place(c, p.mesh);
        int mat = p.material >= 0 ? p.material : grey;
        _SNV_OBJECT &o = SNVB_OBJECT(S, i, p.name.c_str(), mat, p.mesh);
        o.BACKFACECULL = !twoSided[size_t(mat)];
        o.CASTSHADOW = shadows && !blended[size_t(mat)];
        o.PASSNO = blended[size_t(mat)] ? 1 : 0;
        if (!p.track.empty())
            SNVB_ObjectKeys(o, trackKeys(c, p));
        p.mesh = SNVB_MESH{};
    }
    // A ground under the model, to receive its shadows.
    const float half = 0.75f * kSize + 0.5f * std::max(hi.x - lo.x, hi.y - lo.y);
    SNVB_OBJECT(S, objects, "import_ground", grey, SNVB_Grid(-half, -half, half, half, -0.002f * kSize, 24));
    lights(c, S, lo, hi);
    if (!fileCamera(c, S, lo, hi)) {
        S.FRAMES = std::max(S.FRAMES, kFlightFrames);
        flight(S, lo, hi);
    }
    S.CAMNEAR = 0.02f * kSize;
    S.CAMFAR = 60 * kSize;
    S.DRAWDISTANCE = 100 * kSize;
    S.SHADOWVALUE = 0.5f;
    progress(c, "deriving face planes, tangents and edges");
    if (SNV_Derive(S) != 0)
        return fail(c, "out of memory deriving the scene's data");
    return true;
}

}  // namespace

bool IMPORT_Convert(const aiScene &AI, const std::string &DIR, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE,
                    IMPORT_RESULT &R)
{
    SNV_Free(SCENE);
    Conv c{AI, O, R, {}, 0, 0, {}, {}, upAxis(AI, O.UPAXIS), 1, {}};
    if (!(O.FPS > 0 && O.FPS <= 1000))
        return fail(c, "frame rate outside 1 .. 1000");
    if (!AI.mRootNode)
        return fail(c, "the file holds no scene (no root node)");
    if (AI.mNumMeshes == 0 || !AI.mMeshes)
        return fail(c, "the file holds no meshes");
    readAnimation(c);
    std::vector<const aiNode *> chain;
    if (!walk(c, AI.mRootNode, chain))
        return false;
    if (c.parts.empty())
        return fail(c, "the file holds no triangles");
    size_t faces = 0;
    for (const Part &p : c.parts)
        faces += p.mesh.f.size() / 3;
    progress(c, "converting " + std::to_string(c.parts.size()) + " objects, " + std::to_string(faces) + " faces");
    sample(c);
    IMPORT_TEXTURES tex;
    tex.AI = &AI;
    tex.DIR = DIR;
    std::string name = O.PREFIX;
    if (!build(c, SCENE, name, tex)) {
        SNV_Free(SCENE);
        R.IMAGES.clear();
        return false;
    }
    return true;
}
