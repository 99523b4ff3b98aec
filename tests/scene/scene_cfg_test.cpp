// The settings text file: a dump read back changes nothing further, an edited line changes exactly
// its value, and lines that do not parse or name nothing are skipped with a log line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dbg_log.h"
#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

// Turns the scene's settings text into a string, so dumps can be searched, edited with string
// operations and compared whole.
std::string Dump(const _SNV_SCENE &s)
{
    std::vector<char> t;
    SNV_DumpCfgText(s, t);
    return std::string(t.begin(), t.end());
}

// The scene's saved binary image. Two scenes with equal images count as the same here, which is
// how a load is checked to have changed exactly one value and nothing else.
Bytes Image(const _SNV_SCENE &s)
{
    Bytes b;
    SNV_SaveMemory(s, b);
    return b;
}

void Load(_SNV_SCENE &s, const std::string &text)
{
    // The text is passed with its explicit size, so a line holding a NUL byte reaches the parser
    // whole instead of ending at the NUL.
    SNV_LoadCfgText(s, text.data(), text.size());
}

// The sample scene with its own dump read back once: the dump suggests blend and pass values of
// its own, so this is the fixed point later loads are compared with.
void Settled(_SNV_SCENE &s)
{
    ASSERT_EQ(BuildSampleScene(s), 0);
    Load(s, Dump(s));
}

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    // A search text that is not in the dump fails the test instead of quietly returning the text
    // unchanged, so an edit that no longer matches the dump format cannot pass by doing nothing.
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(SceneCfg, ADumpReadBackChangesNothingFurther)
{
    _SNV_SCENE s{};
    Settled(s);
    std::string once = Dump(s);
    Bytes before = Image(s);
    Load(s, once);
    EXPECT_EQ(Image(s), before);
    EXPECT_EQ(Dump(s), once);
    // The suggestions: an opaque 24-bit texture blends 0 and draws in pass 0, a transparent one 1 and 1.
    EXPECT_NE(once.find("material(glass).blend=1\n"), std::string::npos);
    EXPECT_NE(once.find("object(sparks).passno=1\n#transparent material :glass.tga\n"), std::string::npos);
    EXPECT_NE(once.find("camerafov=0.8000\n"), std::string::npos);
    EXPECT_NE(once.find("light(lamp1).pos=1.0000,2.0000,10.0000\n"), std::string::npos);
    EXPECT_EQ(s.MAXPASS, 1);
    SNV_Free(s);
}

TEST(SceneCfg, AnEditedLineChangesExactlyItsValue)
{
    struct Edit {
        const char *from, *to;
        std::function<void(_SNV_SCENE &)> expect;  // the same change made directly
    };
    // Each case replaces one line of the settled dump and gives the same change made by hand.
    // Values above 1, a boolean written as yes (expected to read as false), a file name with a
    // space, an empty text and a line ending in a carriage return are all accepted.
    const Edit edits[] = {
        {"camerafov=0.8000", "camerafov=45.5", [](_SNV_SCENE &s) { s.CAMFOV = 45.5f; }},
        {"material(stone).diffuse=0.7000,0.6000,0.5000", "material(stone).diffuse=1.0000,0.5000,0.2500",
         [](_SNV_SCENE &s) {
             s.MATERIAL[0].DIFFUSE = {1, 0.5f, 0.25f};
         }},
        {"material(stone).diffuse=0.7000,0.6000,0.5000", "material(stone).diffuse=10,2,3",
         [](_SNV_SCENE &s) {
             s.MATERIAL[0].DIFFUSE = {10, 2, 3};
         }},
        {"material(glass).envmap=1", "material(glass).envmap=yes", [](_SNV_SCENE &s) { s.MATERIAL[1].ENVMAP = false; }},
        {"material(stone).texturename=stone.tga", "material(stone).texturename=rock 2.tga",
         [](_SNV_SCENE &s) { SNV_TextSet(s.MATERIAL[0].TEXTNAME, "rock 2.tga"); }},
        {"material(stone).shine=20", "material(stone).shine=64", [](_SNV_SCENE &s) { s.MATERIAL[0].SHINE = 64; }},
        {"material(stone).depthtest=0", "material(stone).depthtest=3",
         [](_SNV_SCENE &s) { s.MATERIAL[0].DEPTHTEST = 3; }},
        {"object(tetra).material=0", "object(tetra).material=1", [](_SNV_SCENE &s) { s.OBJ[0].MATERIAL = 1; }},
        {"object(floor).passno=1", "object(floor).passno=7",
         [](_SNV_SCENE &s) {
             // Raising the floor to pass 7 also raises MAXPASS, which is compared on its own after
             // the images.
             s.OBJ[1].PASSNO = 7;
             s.MAXPASS = 7;
         }},
        {"object(sparks).deltavector=0.0000,0.0000,0.5000", "object(sparks).deltavector=1,2,3",
         [](_SNV_SCENE &s) { s.OBJ[2].PARTICLE.DELTAVECTOR = V(1, 2, 3); }},
        {"object(sparks).particletexture=spark.tga",
         "object(sparks).particletexture=", [](_SNV_SCENE &s) { SNV_TextSet(s.OBJ[2].PARTICLE.TEXTURENAME, ""); }},
        {"object(sparks).colorattrib=2", "object(sparks).colorattrib=255",
         [](_SNV_SCENE &s) { s.OBJ[2].PARTICLE.COLORATTRIB = 255; }},
        {"object(floor).visible=1", "object(floor).visible=0", [](_SNV_SCENE &s) { s.OBJ[1].VISIBLE = false; }},
        {"light(lamp7).enabled=0", "light(lamp7).enabled=1", [](_SNV_SCENE &s) { s.LIGHT[7].ENABLED = true; }},
        {"light(lamp2).pos=2.0000,2.0000,10.0000", "light(lamp2).pos=-1.5,0,4\r",
         [](_SNV_SCENE &s) { s.LIGHT[2].POS = V(-1.5f, 0, 4); }},
    };
    // The dump is taken once from a settled scene and edited per case. Each case then settles two
    // fresh scenes, so edits never build on one another.
    _SNV_SCENE base{};
    Settled(base);
    const std::string dump = Dump(base);
    SNV_Free(base);
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.to);
        _SNV_SCENE got{}, want{};
        Settled(got);
        Settled(want);
        Load(got, Replace(dump, e.from, e.to));
        e.expect(want);
        EXPECT_EQ(Image(got), Image(want));
        EXPECT_EQ(got.MAXPASS, want.MAXPASS);
        SNV_Free(got);
        SNV_Free(want);
    }
}

TEST(SceneCfg, LinesThatDoNotParseOrNameNothingAreSkipped)
{
    struct Bad {
        std::string line, log;
    };
    // Each bad line comes with a piece of the log line it must produce: spaces before the equals
    // sign, keys and names that do not exist, short or junk triples, misplaced brackets, a missing
    // equals sign, integers out of range for their field, an empty value, a NUL after the value
    // (kept by the explicit length 23) and an overlong line.
    const Bad bad[] = {
        {"camerafov =45", "unknown key"},
        {"scale=3", "unknown key"},
        {"camerafov=wide", "not a number"},
        {"material(stone).diffuse=1,2", "bad value"},
        {"material(stone).diffuse=1,2,x", "bad value"},
        {"material(stone).transparency=0.5x", "bad value"},
        {"material)stone(.shine=5", "unknown key"},
        {"material.shine)=5(", "malformed"},
        {"material(stone)shine=5", "malformed"},
        {"material(stone.shine)=5", "no such name"},
        {"light(lamp0).enabled", "no '='"},
        {"material(renamed).shine=77", "no such name"},
        {"object(ghost).passno=3", "no such name"},
        {"material(stone).sheen=5", "unknown setting"},
        {"object(tetra).passno=abc", "bad value"},
        {"object(tetra).passno=99999999999", "bad value"},
        {"object(tetra).material=2", "bad value"},
        {"object(tetra).material=-1", "bad value"},
        {"object(tetra).rendermode=300", "bad value"},
        {"object(tetra).newparticle=", "bad value"},
        {std::string("object(tetra).passno=1\0", 23), "bad value"},
        {"material(stone).texturename=" + std::string(2000, 'x'), "line too long"},
    };
    _SNV_SCENE base{};
    Settled(base);
    const Bytes before = Image(base);
    DbgLogCapture log("scene_cfg.log");
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.line);
        // The log is cleared before each line, so the expected piece must come from this line's
        // load.
        log.restart();
        // A comment line and an empty line come first, so the loader has to pass over both before
        // the bad line. The image must then be what it was.
        Load(base, "# a comment\n\n" + b.line + "\n");
        EXPECT_EQ(Image(base), before);
        EXPECT_NE(log.text().find(b.log), std::string::npos) << log.text();
    }
    SNV_Free(base);

    // A scene with no materials, objects or named lights takes no section line.
    _SNV_SCENE empty{};
    // An empty scene has no records for these material, object and light names, so those three
    // lines name nothing. Only the camera far value is applied, and no pass is raised.
    Load(empty, "material(x).shine=1\nobject(y).passno=1\nlight(z).enabled=1\ncamerafar=9\n");
    EXPECT_EQ(empty.CAMFAR, 9);
    EXPECT_EQ(empty.MAXPASS, 0);
}

TEST(SceneCfg, TheLastRecordOfANameTakesTheLine)
{
    _SNV_SCENE s{};
    ASSERT_EQ(BuildSampleScene(s), 0);
    // Renaming material 0 to glass gives two materials of that name. The line goes to the last
    // one, index 1, and material 0 keeps its shine of 20.
    SNV_TextSet(s.MATERIAL[0].NAME, "glass");
    Load(s, "material(glass).shine=5\n");
    EXPECT_EQ(s.MATERIAL[0].SHINE, 20);
    EXPECT_EQ(s.MATERIAL[1].SHINE, 5);
    SNV_Free(s);
}

class SceneCfgFile : public SceneDir {};

TEST_F(SceneCfgFile, DumpAndLoadThroughFiles)
{
    _SNV_SCENE s{};
    Settled(s);
    // Through the file layer, the dumped file must hold exactly the in-memory dump and a
    // hand-written one-line file sets just its value. A missing file returns -1 with a log line
    // naming it.
    ASSERT_EQ(_SNV_DUMPCFG(s, "scene.cfg"), 0);
    Bytes text = get("scene.cfg");
    EXPECT_EQ(std::string(text.begin(), text.end()), Dump(s));
    put("edited.cfg", Bytes{'c', 'a', 'm', 'e', 'r', 'a', 'f', 'a', 'r', '=', '7', '\n'});
    EXPECT_EQ(_SNV_LOADCFG(s, "edited.cfg"), 0);
    EXPECT_EQ(s.CAMFAR, 7);
    DbgLogCapture log("scene_cfgfile.log");
    EXPECT_EQ(_SNV_LOADCFG(s, "missing.cfg"), -1);
    EXPECT_NE(log.text().find("Config file (missing.cfg) not found."), std::string::npos) << log.text();
    SNV_Free(s);
}

}  // namespace
