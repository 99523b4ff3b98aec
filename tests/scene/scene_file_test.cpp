// The scene file: save and load round trips, damaged files refused or skipped with a log line,
// counts reconciled with the arrays, and saves that never destroy the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "base/file_save.h"
#include "base/mem.h"
#include "dbg_log.h"
#include "scene/scene.h"
#include "scene/scene_fields.h"
#include "scene_fixture.h"

namespace {

// Builds the sample scene, saves it to memory and frees it. EXPECT is used rather than ASSERT
// because the function returns a value.
Bytes SampleImage()
{
    _SNV_SCENE s{};
    EXPECT_EQ(BuildSampleScene(s), 0);
    Bytes image;
    SNV_SaveMemory(s, image);
    SNV_Free(s);
    return image;
}

Bytes Prefix(const Bytes &b, size_t n)
{
    // The length is capped at the image size, so a prefix longer than the image is the whole
    // image.
    return Bytes(b.begin(), b.begin() + ptrdiff_t(std::min(n, b.size())));
}

Bytes Resave(const _SNV_SCENE &s)
{
    Bytes b;
    SNV_SaveMemory(s, b);
    return b;
}

// What the renderer relies on after any load: every count is backed by its array and every index
// stays inside what it indexes.
void ExpectConsistent(const _SNV_SCENE &s, const std::string &what)
{
    // Failures carry the case name, so one call serves every damaged or cut load below.
    SCOPED_TRACE(what);
    // Counts and pointers are asserted before the loops that index through them, so a broken scene
    // stops the check instead of reading outside an array.
    ASSERT_GE(s.OBJECTS, 0);
    ASSERT_TRUE(s.OBJECTS == 0 || s.OBJ);
    ASSERT_TRUE(s.MATERIALS == 0 || s.MATERIAL);
    EXPECT_TRUE(s.CAMPOSKEYS == 0 || (s.CAMPOSITION && s.CAMPOSEASE));
    EXPECT_TRUE(s.CAMTARGETKEYS == 0 || (s.CAMTARGET && s.CAMTARGETEASE));
    int64_t faces = 0;
    for (int i = 0; i < s.OBJECTS; i++) {
        const _SNV_OBJECT &o = s.OBJ[i];
        ASSERT_GE(o.VERTICES, 0);
        ASSERT_GE(o.FACES, 0);
        ASSERT_TRUE(o.VERTICES == 0 || o.VERTEX);
        EXPECT_TRUE(o.POSKEYS == 0 || o.POSITION);
        EXPECT_TRUE(o.STRIPLENGTH == 0 || o.STRIP);
        // The NORMALS and TEXTURE flags require their per-vertex arrays whenever the object has
        // vertices.
        EXPECT_TRUE(!o.NORMALS || o.VERTICES == 0 || o.VERTEXNORMAL);
        EXPECT_TRUE(!o.TEXTURE || o.VERTICES == 0 || o.TEXCOORD);
        faces += o.FACES;
        if (o.FACES == 0)
            continue;
        // Any object with faces must carry all five per-face arrays, since the loops below index
        // them by face.
        ASSERT_TRUE(o.FACE && o.NEIGHBOUR && o.FACENORMAL && o.PLANE && o.FACECENTER);
        for (int f = 0; f < o.FACES; f++) {
            const int32_t *v = &o.FACE[f].A, *n = &o.NEIGHBOUR[f].A;
            for (int e = 0; e < 3; e++) {
                ASSERT_TRUE(v[e] >= 0 && v[e] < o.VERTICES) << "face " << f;
                // A neighbour of -1 marks an open edge; any other value must be a face of the same
                // object.
                ASSERT_TRUE(n[e] >= -1 && n[e] < o.FACES) << "face " << f;
            }
        }
    }
    // The shadow-volume face count must equal the faces of all objects. The sum is kept in 64
    // bits, so many large objects cannot overflow it.
    EXPECT_EQ(s.VOLUMEFACES, faces);
}

class SceneFile : public SceneDir {};

TEST_F(SceneFile, SaveLoadSaveIsByteIdenticalAndRestoresTheValues)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    ASSERT_EQ(_SNV_SAVE(s, "a.snv"), 0);
    SNV_Free(s);
    // The block count is taken after the built scene is freed, so the final check shows the load
    // allocates nothing that SNV_Free leaves behind.
    int blocks = SYS_MemBlocks();

    ASSERT_EQ(_SNV_LOAD(s, "a.snv"), 0);
    // Saving the loaded scene again must reproduce the file byte for byte.
    EXPECT_EQ(Resave(s), get("a.snv"));
    ExpectConsistent(s, "round trip");
    char b[256];
    EXPECT_STREQ(SNV_TextStr(s.NAME, b), "sample");
    EXPECT_EQ(s.MAJORVERSION, 1);
    EXPECT_EQ(s.MINORVERSION, 2);
    EXPECT_EQ(s.FRAMES, 120);
    EXPECT_FLOAT_EQ(s.SHADOWVALUE, 0.4f);
    ASSERT_EQ(s.OBJECTS, 3);
    const _SNV_OBJECT &t = s.OBJ[0];
    EXPECT_STREQ(SNV_TextStr(t.NAME, b), "tetra");
    // Vertices are three floats in the file and four in memory.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(t.VERTEX[i].P, 0);
    EXPECT_FLOAT_EQ(t.VERTEX[3].Z, 1);
    EXPECT_FLOAT_EQ(t.POS.Z, 3);
    EXPECT_TRUE(t.CASTSHADOW);
    EXPECT_TRUE(t.USEFOG);
    EXPECT_FLOAT_EQ(t.FOGPARAM.FOGEND, 100);
    EXPECT_FLOAT_EQ(t.FOGCOLOR.B, 0.3f);
    EXPECT_EQ(t.POSITION[1].KEY, 60);
    EXPECT_EQ(s.OBJ[1].LOD, 1);
    EXPECT_TRUE(s.OBJ[1].COLOR);
    EXPECT_FLOAT_EQ(s.OBJ[1].CVERTEX[2].B, 1);
    EXPECT_EQ(s.OBJ[2].PARTICLE.NEWPARTICLE, 5);
    EXPECT_STREQ(SNV_TextStr(s.OBJ[2].PARTICLE.TEXTURENAME, b), "spark.tga");
    EXPECT_TRUE(s.MATERIAL[1].ENVMODE);
    EXPECT_EQ(s.MATERIAL[1].BLEND, 2);
    EXPECT_EQ(s.MATERIAL[0].TEXTURETYPE, 24);
    EXPECT_EQ(s.LIGHT[1].POSITION[1].KEY, 100);
    EXPECT_EQ(s.CAMPOSITION[2].KEY, 120);
    EXPECT_EQ(s.MAXPASS, 2);
    EXPECT_EQ(s.MAXFACES, 4);
    EXPECT_FLOAT_EQ(s.INFINITY_, 1000);
    // The untextured floor has no tangent frame.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(s.OBJ[1].TANGENT[i].X + s.OBJ[1].TANGENT[i].Y + s.OBJ[1].TANGENT[i].Z, 0);
    SNV_Free(s);
    EXPECT_EQ(SYS_MemBlocks(), blocks);
}

TEST_F(SceneFile, EveryValueFieldHoldsItsChunkElement)
{
    // Checks every identifier that has a field. Arrays are stored as one pointer and booleans as
    // one byte. Any other field is at least as wide as one file element of its type, so copying an
    // element in cannot write past the field.
    for (int id = 0; id < 256; id++) {
        const SnvField *f = SNV_FieldOf(id);
        if (!f)
            continue;
        SCOPED_TRACE(id);
        EXPECT_EQ(f->id, id);
        if (f->kind == SNV_ARRAY)
            EXPECT_EQ(f->size, sizeof(void *));
        else if (f->kind == SNV_BOOL)
            EXPECT_EQ(f->size, 1u);
        else
            EXPECT_GE(f->size, size_t(_SNV_DATALENGTH[f->type]));
    }
}

// Every chunk kind of a saved scene, missing, duplicated, oversized and out of order: the load skips
// what it refused (logged), never reads or writes outside the data, and leaves a consistent scene.
TEST_F(SceneFile, DamagedChunksOfEveryKindAreRefusedOrSkipped)
{
    // The undamaged image and its chunk list; every damage is applied to each identifier found in
    // it.
    const Bytes image = SampleImage();
    const std::vector<ChunkAt> chunks = ChunksOf(image);
    std::set<int> ids;
    for (const ChunkAt &c : chunks)
        ids.insert(c.id);
    auto first = [&](int id) {
        // find_if is dereferenced without a check. This holds because every identifier asked for
        // was collected from the same chunk list.
        return *std::find_if(chunks.begin(), chunks.end(), [&](auto &c) { return c.id == id; });
    };
    auto bytesOf = [&](const ChunkAt &c) { return Bytes(image.begin() + c.off, image.begin() + c.off + c.len); };

    struct Damage {
        const char *name;
        std::function<Bytes(int)> make;
        std::function<std::string(int)> log;  // expected in the log; empty: nothing required
        bool sameScene;                       // the load must equal the undamaged one
    };
    // A file that still holds every chunk whole loads (the damage is skipped).
    auto scope = [](int id) { return SNV_FieldOf(id) ? SNV_FieldOf(id)->scope : SNV_SCENE; };
    const Damage damages[] = {
        {"missing",
         [&](int id) {
             // Keeps every chunk whose identifier differs, so all chunks of that identifier are
             // dropped, not just the first.
             Bytes b;
             for (const ChunkAt &c : chunks)
                 if (c.id != id)
                     b.insert(b.end(), image.begin() + c.off, image.begin() + c.off + c.len);
             return b;
         },
         [](int) { return std::string(); }, false},
        {"duplicated",
         [&](int id) {
             // The first chunk of the identifier is repeated right after itself. The second copy
             // must be refused, so the load equals the undamaged scene exactly.
             ChunkAt c = first(id);
             Bytes b = image, copy = bytesOf(c);
             b.insert(b.begin() + c.off + c.len, copy.begin(), copy.end());
             return b;
         },
         [](int) { return std::string("appears again"); }, true},
        {"oversized",
         [&](int id) {
             ChunkAt c = first(id);
             Bytes b = image;
             // The size field at offset 8 of the head claims 4 more bytes, and four 0xEE bytes are
             // inserted after the chunk, so the claimed size still lies inside the file.
             StoreU32(b, c.off + 8, c.size + 4);
             b.insert(b.begin() + c.off + c.len, 4, 0xEE);
             return b;
         },
         [](int) { return std::string("Chunk size corruption !"); }, false},
        {"out of order",
         [&](int id) {
             ChunkAt c = first(id);
             // The chunk is moved to the front, so material and object values arrive before their
             // counts have created any records.
             Bytes b = bytesOf(c);
             b.insert(b.end(), image.begin(), image.begin() + c.off);
             b.insert(b.end(), image.begin() + c.off + c.len, image.end());
             return b;
         },
         [&](int id) {
             return scope(id) == SNV_MATERIAL || scope(id) == SNV_OBJECT ? std::string("has no record") : std::string();
         },
         false},
    };
    DbgLogCapture log("scene_damage.log");
    for (const Damage &d : damages) {
        for (int id : ids) {
            std::string what = std::string(d.name) + " chunk " + std::to_string(id);
            log.restart();
            // Memory blocks are counted before each load, so every damaged load must release
            // everything it took.
            int blocks = SYS_MemBlocks();
            _SNV_SCENE s{};
            Bytes file = d.make(id);
            // Every kind of damage here is expected to load, returning 0.
            EXPECT_EQ(SNV_LoadMemory(s, file.data(), file.size(), "damaged"), 0) << what;
            ExpectConsistent(s, what);
            if (d.sameScene)
                EXPECT_EQ(Resave(s), image) << what;
            std::string expect = d.log(id);
            if (!expect.empty())
                EXPECT_NE(log.text().find(expect), std::string::npos) << what << "\n" << log.text();
            SNV_Free(s);
            EXPECT_EQ(SYS_MemBlocks(), blocks) << what;
        }
    }
}

// A file that ends inside a chunk, of every kind, at every part of it: the chunks before the cut are
// no whole scene, so the load fails with the reason and leaves the scene empty.
TEST_F(SceneFile, AFileCutOffInsideAChunkIsRefused)
{
    const Bytes image = SampleImage();
    // emplace leaves an existing entry alone, so each identifier maps to its first chunk.
    std::map<int, ChunkAt> firstOf;  // the first chunk of each identifier
    for (const ChunkAt &c : ChunksOf(image))
        firstOf.emplace(c.id, c);
    const struct {
        const char *where;
        std::function<size_t(const ChunkAt &)> keep;  // bytes of the chunk left in the file
        const char *why;
    } cuts[] = {
        {"after the first marker byte", [](const ChunkAt &) { return 1; }, "ends inside a chunk head (1 of 20"},
        {"after the marker", [](const ChunkAt &) { return 2; }, "ends inside a chunk head (2 of 20"},
        {"before the identifier", [](const ChunkAt &) { return 3; }, "ends inside a chunk head (3 of 20"},
        {"before the element count", [](const ChunkAt &) { return 4; }, "'s head (4 of 20 bytes)"},
        {"inside the chunk size", [](const ChunkAt &) { return 10; }, "'s head (10 of 20 bytes)"},
        {"inside the reference index", [](const ChunkAt &) { return 19; }, "'s head (19 of 20 bytes)"},
        {"after the head", [](const ChunkAt &) { return 20; }, "'s data (0 of "},
        {"half way into the data", [](const ChunkAt &c) { return 20 + c.size / 2; }, "'s data ("},
        {"one byte short", [](const ChunkAt &c) { return c.len - 1; }, "'s data ("},
    };
    DbgLogCapture log("scene_cut.log");
    for (const auto &[id, c] : firstOf) {
        for (const auto &cut : cuts) {
            const size_t keep = cut.keep(c);
            // Example: a chunk with no data is 20 bytes long, so the cuts after the head and
            // halfway both keep all 20 bytes and are skipped, leaving only the cuts inside the
            // head.
            if (keep >= c.len)
                continue;  // a one-byte chunk has no half
            std::string what = "chunk " + std::to_string(id) + " cut " + cut.where;
            log.restart();
            int blocks = SYS_MemBlocks();
            _SNV_SCENE s{};
            std::string why;
            // Everything before the chunk stays whole, so the cut chunk is the one the reason must
            // name.
            Bytes file = Prefix(image, c.off + keep);
            // why receives the reason the load was refused; it must say the file ends inside, and
            // where.
            EXPECT_EQ(SNV_LoadMemory(s, file.data(), file.size(), "cut", &why), -1) << what;
            EXPECT_NE(why.find("the file ends inside"), std::string::npos) << what << ": " << why;
            EXPECT_NE(why.find(cut.why), std::string::npos) << what << ": " << why;
            // From 4 bytes on, the identifier is inside the file, so the reason can name the
            // chunk; shorter cuts only say that a head ended.
            if (keep >= 4)
                EXPECT_NE(why.find("chunk " + std::to_string(id) + "'s"), std::string::npos) << what << ": " << why;
            // The log line wraps the same reason with the name given to the load, here cut.
            EXPECT_NE(log.text().find("[snv] cut: " + why + "; not loaded"), std::string::npos) << what << "\n"
                                                                                                << log.text();
            ExpectConsistent(s, what);
            // A refused load leaves nothing behind: no objects, materials, camera keys or
            // shadow-volume array.
            EXPECT_EQ(s.OBJECTS, 0) << what;
            EXPECT_EQ(s.MATERIAL, nullptr) << what;
            EXPECT_EQ(s.CAMPOSITION, nullptr) << what;
            EXPECT_EQ(s.VOLUMEARRAY, nullptr) << what;
            SNV_Free(s);
            EXPECT_EQ(SYS_MemBlocks(), blocks) << what;
        }
    }
    // The same through the file layer; a scene loaded before is gone.
    put("cut.snv", Prefix(image, image.size() - 1));
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    std::string why;
    EXPECT_EQ(_SNV_LOAD(s, "cut.snv", &why), -1);
    EXPECT_NE(why.find("the file ends inside chunk"), std::string::npos) << why;
    // OBJECTS and OBJ are both reset, so no pointer from the earlier scene survives.
    EXPECT_EQ(s.OBJECTS, 0);
    EXPECT_EQ(s.OBJ, nullptr);
}

TEST_F(SceneFile, HandMadeChunksAreRefusedWithAReason)
{
    // Reusable chunks: a count of one object, and a 256-byte name string for object 0.
    const Bytes objects = Chunk(CTINT, CDOBJECTS, 1, 0, IntData(1));
    const Bytes name = Chunk(CTSTRING, CDOBJECTNAME, 1, 0, Bytes(256, 0));
    struct Case {
        const char *name;
        Bytes file;
        const char *log;
        std::function<void(const _SNV_SCENE &)> check;
        int rc = 0;  // of the load
    };
    // Each case is one hand-built file, the piece of log text it must produce, and a check of the
    // value it tried to set. An empty log piece requires nothing, since every text contains the
    // empty string.
    const Case cases[] = {
        {"a single value claiming 1000 bytes", Chunk(CTINT, CDFRAMES, 250, 0, Bytes(1000, 0x41)),
         "elements for a single value", [](const _SNV_SCENE &s) { EXPECT_EQ(s.FRAMES, 0); }},
        {"a value of the wrong type", Chunk(CTFLOAT, CDFRAMES, 1, 0, IntData(7)), "data type",
         [](const _SNV_SCENE &s) { EXPECT_EQ(s.FRAMES, 0); }},
        {"a size that is not type times count", Chunk(CTINT, CDFRAMES, 2, 0, IntData(7)), "Chunk size corruption !",
         [](const _SNV_SCENE &s) { EXPECT_EQ(s.FRAMES, 0); }},
        {"an object index past the objects", Cat({objects, Chunk(CTINT, CDOBJECTPASSNO, 1, 1, IntData(9))}),
         "has no record", [](const _SNV_SCENE &s) { EXPECT_EQ(s.OBJ[0].PASSNO, 0); }},
        {"a negative material index",
         Cat({Chunk(CTINT, CDMATERIALS, 1, 0, IntData(1)), Chunk(CTINT, CDMATERIALSHINE, 1, -1, IntData(9))}),
         "has no record", [](const _SNV_SCENE &s) { EXPECT_EQ(s.MATERIAL[0].SHINE, 0); }},
        {"a light index past the eight lights", Chunk(CTBOOLEAN, CDLIGHTENABLED, 1, 8, Bytes{1}), "has no record",
         [](const _SNV_SCENE &) {}},
        {"an object value before the object count", Cat({Chunk(CTINT, CDOBJECTPASSNO, 1, 0, IntData(9)), objects}),
         "has no record", [](const _SNV_SCENE &s) { EXPECT_EQ(s.OBJ[0].PASSNO, 0); }},
        {"a negative count", Cat({objects, Chunk(CTINT, CDOBJECTFACES, 1, 0, IntData(-5))}), "negative count",
         [](const _SNV_SCENE &s) { EXPECT_EQ(s.OBJ[0].FACES, 0); }},
        {"too many objects", Chunk(CTINT, CDOBJECTS, 1, 0, IntData(100000)), "out of range",
         [](const _SNV_SCENE &s) { EXPECT_EQ(s.OBJECTS, 0); }},
        {"an array over the element limit", Cat({objects, Chunk(CTWORD, CDOBJECTSTRIP, 600000, 0, Bytes(1200000, 0))}),
         "at most", [](const _SNV_SCENE &s) { EXPECT_EQ(s.OBJ[0].STRIP, nullptr); }},
        {"packed data", Cat({Chunk(CTINT, CDFRAMES, 1, 0, IntData(3), 4), Chunk(CTINT, CDOBJECTS, 1, 0, IntData(2))}),
         "packed data skipped",
         [](const _SNV_SCENE &s) {
             EXPECT_EQ(s.FRAMES, 0);
             EXPECT_EQ(s.OBJECTS, 2);
         }},
        {"packed data past the end", Chunk(CTINT, CDFRAMES, 1, 0, IntData(3), 400),
         "ends inside chunk 4's packed data (4 of 400 bytes)", [](const _SNV_SCENE &) {}, -1},
        {"data past the end", Prefix(Chunk(CTINT, CDFRAMES, 100, 0, Bytes(400, 0)), 30),
         "ends inside chunk 4's data (10 of 400 bytes)", [](const _SNV_SCENE &) {}, -1},
        {"an identifier without a field",
         Cat({Chunk(CTINT, 85, 1, 0, IntData(3)), Chunk(CTINT, 120, 1, 0, IntData(3))}), "has no field",
         [](const _SNV_SCENE &) {}},
        {"an unknown data type", Chunk(40, CDFRAMES, 1, 0, IntData(3)), "unknown data type",
         [](const _SNV_SCENE &s) { EXPECT_EQ(s.FRAMES, 0); }},
        {"a boolean byte other than 0 and 1", Cat({objects, name, Chunk(CTBOOLEAN, CDOBJECTVISIBLE, 1, 0, Bytes{7})}),
         "", [](const _SNV_SCENE &s) { EXPECT_TRUE(s.OBJ[0].VISIBLE); }},
        {"four stray bytes before the first chunk", Cat({Bytes{1, 2, 3, 4}, Chunk(CTINT, CDFRAMES, 1, 0, IntData(3))}),
         "", [](const _SNV_SCENE &s) { EXPECT_EQ(s.FRAMES, 3); }},
        {"three stray bytes after the last chunk", Cat({Chunk(CTINT, CDFRAMES, 1, 0, IntData(3)), Bytes{'K', 'X', 1}}),
         "", [](const _SNV_SCENE &s) { EXPECT_EQ(s.FRAMES, 3); }},
    };
    DbgLogCapture log("scene_chunks.log");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.restart();
        int blocks = SYS_MemBlocks();
        _SNV_SCENE s{};
        // Most cases skip the bad chunk and load with 0. Only the two whose data runs past the end
        // of the file must fail with -1.
        EXPECT_EQ(SNV_LoadMemory(s, c.file.data(), c.file.size(), "made"), c.rc);
        ExpectConsistent(s, c.name);
        c.check(s);
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
        SNV_Free(s);
        EXPECT_EQ(SYS_MemBlocks(), blocks);
    }
}

// One object whose counts and indices disagree with its arrays.
TEST_F(SceneFile, CountsFollowTheLoadedArraysAndBadIndicesAreDropped)
{
    // Both helpers copy the values in the machine's byte order as chunk data.
    auto floats = [](std::initializer_list<float> v) {
        Bytes b(v.size() * 4);
        memcpy(b.data(), std::data(v), b.size());
        return b;
    };
    auto ints = [](std::initializer_list<int32_t> v) {
        Bytes b(v.size() * 4);
        memcpy(b.data(), std::data(v), b.size());
        return b;
    };
    // The counts claim 10 vertices, 50 faces, 5 position keys, material 3 and 4 camera position
    // keys. The arrays hold 4 vertices, 4 faces, 4 neighbour triples, 2 vertex normals, 2 position
    // keys and no camera keys at all.
    Bytes file = Cat({
        Chunk(CTINT, CDMATERIALS, 1, 0, IntData(1)),
        Chunk(CTINT, CDOBJECTS, 1, 0, IntData(1)),
        Chunk(CTINT, CDOBJECTVERTICES, 1, 0, IntData(10)),
        Chunk(CTINT, CDOBJECTFACES, 1, 0, IntData(50)),
        Chunk(CTINT, CDOBJECTPOSKEYNUM, 1, 0, IntData(5)),
        Chunk(CTINT, CDOBJECTMATERIAL, 1, 0, IntData(3)),
        Chunk(CTBOOLEAN, CDOBJECTNORMALS, 1, 0, Bytes{1}),
        Chunk(CTBOOLEAN, CDOBJECTTEXTURED, 1, 0, Bytes{1}),
        Chunk(CTTRIPLEFLOAT, CDOBJECTVERTEX, 4, 0, floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})),
        // the third face names vertex 7 and a negative one
        Chunk(CTTRIPLEINT, CDOBJECTFACE, 4, 0, ints({0, 1, 2, 0, 2, 3, 0, 7, 1, -1, 0, 1})),
        Chunk(CTTRIPLEINT, CDOBJECTNEIGHBOURS, 4, 0, ints({99, -7, 1, 0, 5, 2, 0, 0, 0, 0, 0, 0})),
        Chunk(CTTRIPLEFLOAT, CDOBJECTVERTEXNORMALS, 2, 0, floats({0, 0, 1, 0, 0, 1})),
        Chunk(CTKEYEDTRIPLEFLOAT, CDOBJECTPOSITIONS, 2, 0, ints({0, 0, 0, 0, 10, 0, 0, 0})),
        Chunk(CTINT, CDCAMERAPOSITIONKEYNUM, 1, 0, IntData(4)),
    });
    DbgLogCapture log("scene_counts.log");
    _SNV_SCENE s{};
    ASSERT_EQ(SNV_LoadMemory(s, file.data(), file.size(), "counts"), 0);
    ExpectConsistent(s, "counts");
    const _SNV_OBJECT &o = s.OBJ[0];
    // Each count drops to what was loaded. Of the four faces, face 2 names vertex 7 and face 3
    // vertex -1, so only faces 0 and 1 stay, and face 1 still ends at vertex 3.
    EXPECT_EQ(o.VERTICES, 4);
    EXPECT_EQ(o.FACES, 2);  // four loaded, two name missing vertices
    EXPECT_EQ(o.FACE[1].C, 3);
    EXPECT_EQ(o.POSKEYS, 2);
    // Camera keys counted with no array loaded become zero keys.
    EXPECT_EQ(s.CAMPOSKEYS, 0);
    // Normals for two of four vertices are no normals; texture coordinates were never given.
    EXPECT_EQ(o.VERTEXNORMAL, nullptr);
    EXPECT_FALSE(o.NORMALS);
    EXPECT_FALSE(o.TEXTURE);
    // The stored connectivity no longer fits the kept faces and is computed again: the two faces
    // share the edge 0-2.
    EXPECT_EQ(o.NEIGHBOUR[0].C, 1);
    EXPECT_EQ(o.NEIGHBOUR[1].A, 0);
    EXPECT_EQ(o.NEIGHBOUR[0].A, -1);
    // Material 3 does not exist, so the object reports no material.
    EXPECT_EQ(SNV_ObjMaterial(s, 0), nullptr);
    // Every disagreement is logged with the counts involved.
    for (const char *line : {"faces name missing vertices", "material 3 does not exist", "vertex normals for 2 of 4",
                             "10 vertices, 4 loaded", "5 position keys, 2 loaded"})
        EXPECT_NE(log.text().find(line), std::string::npos) << line << "\n" << log.text();
    SNV_Free(s);
}

// The renderer draws passes from 0 up: an object of a negative pass loads as it is, with a warning
// that names it and its pass.
TEST_F(SceneFile, ANegativePassIsKeptWithAWarning)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    // The floor is given pass -3 and saved.
    s.OBJ[1].PASSNO = -3;
    Bytes image = Resave(s);
    SNV_Free(s);
    DbgLogCapture log("scene_pass.log");
    ASSERT_EQ(SNV_LoadMemory(s, image.data(), image.size(), "passes"), 0);
    EXPECT_EQ(s.OBJ[1].PASSNO, -3);
    // The floor loads unchanged, but SNV_ObjDrawn reports it as not drawn, while the tetrahedron
    // stays drawn and gets no warning.
    EXPECT_FALSE(SNV_ObjDrawn(s.OBJ[1]));
    EXPECT_TRUE(SNV_ObjDrawn(s.OBJ[0]));
    EXPECT_NE(log.text().find("[snv] floor: pass -3 is below 0; the object is not drawn"), std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find("tetra: pass"), std::string::npos) << log.text();
    SNV_Free(s);
}

TEST_F(SceneFile, StoredNeighboursOutsideTheFacesBecomeOpenEdges)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    Bytes image = Resave(s);
    SNV_Free(s);
    // The tetrahedron's connectivity chunk with entries past its four faces.
    for (const ChunkAt &c : ChunksOf(image)) {
        // In the tetrahedron's connectivity chunk, the first two values after the 20-byte head
        // become 4, one past its last face, and -2, below the open-edge mark.
        if (c.id == CDOBJECTNEIGHBOURS && c.ref == 0) {
            StoreU32(image, c.off + 20, 4);
            StoreU32(image, c.off + 24, uint32_t(-2));
        }
    }
    ASSERT_EQ(SNV_LoadMemory(s, image.data(), image.size(), "n"), 0);
    // Both out-of-range entries become open edges, while the untouched third entry keeps a face.
    EXPECT_EQ(s.OBJ[0].NEIGHBOUR[0].A, -1);
    EXPECT_EQ(s.OBJ[0].NEIGHBOUR[0].B, -1);
    EXPECT_GE(s.OBJ[0].NEIGHBOUR[0].C, 0);
    SNV_Free(s);
}

TEST_F(SceneFile, FilesBeforeVersionOneTwoGetTheirConnectivityComputed)
{
    auto data = [](std::initializer_list<float> v) {
        Bytes b(v.size() * 4);
        memcpy(b.data(), std::data(v), b.size());
        return b;
    };
    int32_t faces[] = {0, 1, 2, 2, 1, 3};
    Bytes f(sizeof faces);
    memcpy(f.data(), faces, sizeof faces);
    // A version 1.1 file with two triangles sharing vertices 1 and 2 and no connectivity chunk, so
    // the loader must work out the neighbours itself.
    Bytes file = Cat({Chunk(CTBYTE, CDMAJORVERSION, 1, 0, Bytes{1}), Chunk(CTBYTE, CDMINORVERSION, 1, 0, Bytes{1}),
                      Chunk(CTINT, CDOBJECTS, 1, 0, IntData(1)), Chunk(CTINT, CDOBJECTVERTICES, 1, 0, IntData(4)),
                      Chunk(CTINT, CDOBJECTFACES, 1, 0, IntData(2)),
                      Chunk(CTTRIPLEFLOAT, CDOBJECTVERTEX, 4, 0, data({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})),
                      Chunk(CTTRIPLEINT, CDOBJECTFACE, 2, 0, f)});
    _SNV_SCENE s{};
    ASSERT_EQ(SNV_LoadMemory(s, file.data(), file.size(), "old"), 0);
    const _SNV_FACE *n = s.OBJ[0].NEIGHBOUR;
    ASSERT_NE(n, nullptr);
    // Face 0's edge 1-2 (its second) is face 1's edge 2-1 (its first); all others are open.
    EXPECT_EQ(n[0].A, -1);
    EXPECT_EQ(n[0].B, 1);
    EXPECT_EQ(n[0].C, -1);
    EXPECT_EQ(n[1].A, 0);
    EXPECT_EQ(n[1].B, -1);
    EXPECT_EQ(n[1].C, -1);
    SNV_Free(s);
}

TEST_F(SceneFile, AMissingFileLeavesTheSceneEmpty)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    DbgLogCapture log("scene_missing.log");
    // A load that fails on a missing file still empties the sample scene built before it.
    EXPECT_EQ(_SNV_LOAD(s, "nothing.snv"), -1);
    EXPECT_NE(log.text().find("File (nothing.snv) not found."), std::string::npos) << log.text();
    EXPECT_EQ(s.OBJECTS, 0);
    EXPECT_EQ(s.MATERIALS, 0);
    EXPECT_EQ(s.CAMPOSKEYS, 0);
    EXPECT_EQ(s.OBJ, nullptr);
    // A file with no chunk at all is no scene either.
    put("empty.snv", Bytes(40, 0));
    // A load of 40 zero bytes fails the same way, and the scene stays empty.
    EXPECT_EQ(_SNV_LOAD(s, "empty.snv"), -1);
    EXPECT_EQ(s.OBJECTS, 0);
}

TEST_F(SceneFile, SaveWritesOnlyArraysThatExist)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    // The floor has no strip, no original faces; drop the tetrahedron's connectivity and rotation
    // keys too, keeping their counts.
    SYS_MemFree(&s.OBJ[0].NEIGHBOUR);
    SYS_MemFree(&s.OBJ[0].ROTATE);
    Bytes image = Resave(s);
    // Chunks are keyed by identifier and record index, so each array is checked for one object at
    // a time.
    std::set<std::pair<int, int>> arrays;
    for (const ChunkAt &c : ChunksOf(image))
        arrays.insert({c.id, c.ref});
    // Must be absent: the tetrahedron's two freed arrays, the floor's strip and original faces,
    // and object 2's vertices and faces.
    for (auto absent : {std::pair{CDOBJECTNEIGHBOURS, 0},
                        {CDOBJECTROTATIONS, 0},
                        {CDOBJECTSTRIP, 1},
                        {CDOBJECTORIGINALFACE, 1},
                        {CDOBJECTVERTEX, 2},
                        {CDOBJECTFACE, 2}})
        EXPECT_EQ(arrays.count(absent), 0u) << absent.first << " of object " << absent.second;
    // Arrays that exist are still written, including the floor's own connectivity.
    for (auto present : {std::pair{CDOBJECTSCALES, 0}, {CDOBJECTVERTEXCOLOR, 1}, {CDOBJECTNEIGHBOURS, 1}})
        EXPECT_EQ(arrays.count(present), 1u) << present.first << " of object " << present.second;
    SNV_Free(s);
}

// The names in the working folder: no temporary file may stay behind.
std::set<std::string> names()
{
    // The set must be exactly the saved file, so any temporary file left beside it fails the test.
    std::set<std::string> n;
    for (const auto &e : std::filesystem::directory_iterator("."))
        n.insert(e.path().filename().string());
    return n;
}

TEST_F(SceneFile, AFailedSaveKeepsTheOldFile)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    const Bytes old = {'o', 'l', 'd'};
    DbgLogCapture log("scene_save.log");
    // The disk fills up in the middle of the file (the limit leaves room for the log lines).
    put("a.snv", old);
    log.restart();
    // Limits this process's file size to 1024 bytes. Writing past it then fails with EFBIG ("File
    // too large") instead of raising SIGXFSZ, whose handler is set to ignore for the duration.
    struct rlimit was;
    getrlimit(RLIMIT_FSIZE, &was);
    struct rlimit small = was;
    small.rlim_cur = 1024;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int rc = _SNV_SAVE(s, "a.snv");
    // The limit and the handler are restored before any assertion, so a failing ASSERT cannot
    // leave them set for later tests.
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, oldHandler);
    // The image is larger than 1024 bytes, so the limit was hit in the middle of writing it.
    ASSERT_GT(Resave(s).size(), 1024u);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(get("a.snv"), old);
    const std::set<std::string> alone = {"a.snv"};
    EXPECT_EQ(names(), alone);
    EXPECT_NE(log.text().find("cannot write a.snv: File too large"), std::string::npos) << log.text();

    // The temporary file cannot be created.
    SYS_FileSaveFault(SYS_SAVE_CREATE, EACCES);
    EXPECT_EQ(_SNV_SAVE(s, "a.snv"), -1);
    SYS_FileSaveFault(0, 0);
    EXPECT_EQ(get("a.snv"), old);
    EXPECT_EQ(names(), alone);

    // And a save that succeeds replaces it.
    EXPECT_EQ(_SNV_SAVE(s, "a.snv"), 0);
    // The replaced file holds exactly what the scene saves to memory.
    EXPECT_EQ(get("a.snv"), Resave(s));
    SNV_Free(s);
}

}  // namespace
