// The Debian package of the tree as built: made by scripts/package.sh, unpacked with dpkg-deb -x into a
// scratch root, its control fields and layout checked, and the installed programs run from there,
// finding their data in the package's data folder.
#include <gtest/gtest.h>

#include "common/image.h"
#include "read_file.h"
#include "run_cmd.h"
#include "scratch_dir.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Single-quotes a path so it reaches sh as one word.
std::string quote(const fs::path &p)
{
    return "'" + p.string() + "'";
}

// The switches a --help text lists: every name before the description column of its switch lines.
std::set<std::string> helpSwitches(const std::string &help)
{
    // A switch line starts with two spaces and a dash followed by a non-space. Its left part runs
    // up to the first double space or the end of the line, and names are split at commas. For "
    // -h, --help  show this" the left part is "-h, --help", which gives -h and --help. For "-width
    // N" it gives only -width, because " N" follows neither the line start nor a comma.
    std::set<std::string> names;
    const std::regex line("^  (-[^ ].*?)(  |$)"), name("(^|, ?)(--?[^ ,]+)");
    std::istringstream in(help);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, line))
            continue;
        const std::string left = m[1];
        for (auto it = std::sregex_iterator(left.begin(), left.end(), name); it != std::sregex_iterator(); ++it)
            names.insert((*it)[2]);
    }
    return names;
}

// A switch as the manual page sets it: bold, every '-' a roff minus.
std::string roffSwitch(const std::string &sw)
{
    // For example, "--help" becomes \fB\-\-help\fR.
    std::string out = "\\fB";
    for (char c : sw)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out + "\\fR";
}

// A program's installed name, its path in the build tree, and its manual page under usr/share/man.
struct Program {
    const char *name, *built, *page;
};
const Program PROGRAMS[] = {
    {"stardrift", BUILD_DIR "/demo", "man6/stardrift.6.gz"},
    {"stardrift-play", BUILD_DIR "/orv_play", "man1/stardrift-play.1.gz"},
    {"stardrift-scene", BUILD_DIR "/sceneplay", "man1/stardrift-scene.1.gz"},
    {"stardrift-import", BUILD_DIR "/sceneconv", "man1/stardrift-import.1.gz"},
    {"stardrift-dialogs", BUILD_DIR "/wdgview", "man1/stardrift-dialogs.1.gz"},
};

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch.emplace("orv_package_");
        root = scratch->dir / "root";
        // The package build gets 240 seconds. Any .deb found in the scratch folder is taken, the
        // last one listed if there are several, and it is unpacked into root.
        made = run(quote(SOURCE_DIR "/scripts/package.sh") + " --build " + quote(BUILD_DIR) + " --out " +
                       quote(scratch->dir) + " --no-lintian",
                   240);
        for (const auto &e : fs::directory_iterator(scratch->dir))
            if (e.path().extension() == ".deb")
                deb = e.path();
        if (!deb.empty())
            made.out += run("dpkg-deb -x " + quote(deb) + " " + quote(root)).out;
    }
    static void TearDownTestSuite() { scratch.reset(); }
    void SetUp() override
    {
        ASSERT_EQ(made.code, 0) << made.out;
        ASSERT_FALSE(deb.empty()) << made.out;
    }

    // An installed program: the show in /usr/games (or /usr/bin in a tree configured so), the tools in /usr/bin.
    static fs::path installed(const std::string &name)
    {
        const fs::path games = root / "usr/games" / name;
        return fs::exists(games) ? games : root / "usr/bin" / name;
    }
    // A run of an installed program from WORK (made when missing), with a home of its own.
    static Outcome runIn(const fs::path &work, const std::string &name, const std::string &args, int seconds = 60)
    {
        // env -C sets the working folder. A private HOME and an empty XDG_CONFIG_HOME keep the
        // user's own settings out of the run, and stdin from /dev/null means nothing can wait on a
        // terminal.
        fs::create_directories(work / "home");
        return run("env -C " + quote(work) + " HOME=" + quote(work / "home") +
                       " XDG_CONFIG_HOME= " + quote(installed(name)) + " " + args + " </dev/null",
                   seconds);
    }

    static inline std::optional<ScratchDir> scratch;
    static inline fs::path root, deb;
    static inline Outcome made;
};

TEST_F(Package, ControlFieldsComeFromTheProgramAndItsLibraries)
{
    auto field = [](const char *name) {
        std::string v = run("dpkg-deb -f " + quote(deb) + " " + name).out;
        // Trailing newlines are stripped. On empty output, find_last_not_of returns npos, and npos
        // + 1 wraps to 0, so the result is an empty string.
        return v.substr(0, v.find_last_not_of('\n') + 1);
    };
    const std::string version = run(quote(BUILD_DIR "/demo") + " --version").out;
    // The first line of the built show's --version must be "demo " followed by the package
    // Version.
    EXPECT_EQ("demo " + field("Version") + "\n", version.substr(0, version.find('\n') + 1));
    // The file name follows the package_version_architecture.deb pattern.
    EXPECT_EQ(deb.filename(), "stardrift_" + field("Version") + "_" + field("Architecture") + ".deb");
    EXPECT_EQ(field("Package"), "stardrift");
    EXPECT_EQ(field("Section"), "games");
    EXPECT_EQ(field("Recommends"), "ffmpeg");
    const std::string depends = field("Depends");
    // Linked (found by dpkg-shlibdeps, with versions) and opened by name at run time (added).
    for (const char *lib : {"libc6 (>=", "libsdl2-2.0-0 (>=", "libopenal1 (>=", "libvorbisfile3 (>=", "libassimp5",
                            "libgl1", "libglu1-mesa"})
        EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in " << depends;
}

TEST_F(Package, EveryFileWhereTheSystemLooksForIt)
{
    EXPECT_EQ(ReadFile(root / "usr/share/stardrift/demo.dat"), ReadFile(BUILD_DIR "/demo.dat"));
    EXPECT_EQ(ReadFile(root / "usr/share/stardrift/scene.dat"), ReadFile(BUILD_DIR "/scene.dat"));
    for (const char *f : {"usr/share/applications/org.orvelle.stardrift.desktop",
                          "usr/share/metainfo/org.orvelle.stardrift.metainfo.xml", "usr/share/doc/stardrift/copyright",
                          "usr/share/doc/stardrift/changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(root / f)) << f;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string s = std::to_string(size);
        orvtool::Image icon;
        std::string err;
        ASSERT_TRUE(orvtool::readPng((root / "usr/share/icons/hicolor" / (s + "x" + s) / "apps/stardrift.png").string(),
                                     icon, err))
            << err;
        EXPECT_EQ(icon.w, size);
        EXPECT_EQ(icon.h, size);
    }
    // Only /usr, programs 0755 and everything else 0644, no debugging symbols left in the programs.
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        EXPECT_EQ(rel.rfind("usr", 0), 0u) << rel;
        if (!e.is_regular_file())
            continue;
        struct stat st;
        ASSERT_EQ(stat(e.path().c_str(), &st), 0);
        const bool program = rel.rfind("usr/bin/", 0) == 0 || rel.rfind("usr/games/", 0) == 0;
        EXPECT_EQ(st.st_mode & 07777, program ? 0755u : 0644u) << rel;
        if (program)
            EXPECT_EQ(run("readelf -S " + quote(e.path()) + " | grep -c debug_info").out, "0\n") << rel;
    }
}

TEST_F(Package, DesktopEntryAndMetadataValidate)
{
    Outcome entry =
        run("desktop-file-validate " + quote(root / "usr/share/applications/org.orvelle.stardrift.desktop"));
    EXPECT_EQ(entry.code, 0) << entry.out;
    EXPECT_EQ(entry.out, "");
    Outcome meta =
        run("appstreamcli validate --no-net " + quote(root / "usr/share/metainfo/org.orvelle.stardrift.metainfo.xml"));
    EXPECT_EQ(meta.code, 0) << meta.out;
}

// Each installed program names itself and the package's version, and its manual page lists every
// switch its --help does.
TEST_F(Package, ProgramsAndTheirManualPagesAgree)
{
    const std::string version = run("dpkg-deb -f " + quote(deb) + " Version").out;
    for (const Program &p : PROGRAMS) {
        SCOPED_TRACE(p.name);
        Outcome v = runIn(scratch->dir / "version", p.name, "--version");
        EXPECT_EQ(v.code, 0) << v.out;
        EXPECT_EQ(v.out.substr(0, v.out.find('\n') + 1), std::string(p.name) + " " + version);
        Outcome help = runIn(scratch->dir / "version", p.name, "--help");
        EXPECT_EQ(help.code, 0) << help.out;
        // The usage line may show the program with a directory in front of its name.
        EXPECT_TRUE(std::regex_search(help.out, std::regex(std::string("^Usage: (\\S*/)?") + p.name + " ")))
            << help.out;
        const std::set<std::string> switches = helpSwitches(help.out);
        // At least three switches have to be parsed, so that a help text which helpSwitches fails
        // to parse cannot pass the manual-page check with nothing to look for.
        EXPECT_GE(switches.size(), 3u) << help.out;
        // The manual page is read decompressed and searched as roff source.
        const std::string page = run("gzip -dc " + quote(root / "usr/share/man" / p.page)).out;
        EXPECT_NE(page.find(".SH EXIT STATUS"), std::string::npos);
        for (const std::string &sw : switches)
            EXPECT_NE(page.find(roffSwitch(sw)), std::string::npos) << sw << " missing from " << p.page;
    }
}

bool saneFrame(const fs::path &png, int w, int h, std::string *why)
{
    orvtool::Image im;
    if (!orvtool::readPng(png.string(), im, *why))
        return false;
    int lit = 0;
    for (int y = 0; y < im.h; y++)
        for (int x = 0; x < im.w; x++)
            lit += im.px(x, y)[0] + im.px(x, y)[1] + im.px(x, y)[2] > 48;
    *why = std::to_string(im.w) + "x" + std::to_string(im.h) + ", " + std::to_string(lit) + " lit pixels";
    // The frame needs the exact size and more than 2% of its pixels lit: for 320x180, that is more
    // than 1152 of 57600.
    return im.w == w && im.h == h && lit > w * h / 50;
}

TEST_F(Package, ShowRendersFromTheInstalledPack)
{
    const fs::path work = scratch->dir / "show";
    // Only a width is given, and the frame is expected to come out 320x180.
    Outcome r = runIn(work, "stardrift", "-default -seed 1 -width 320 -snapshot 13714 frame.png", 120);
    ASSERT_EQ(r.code, 0) << r.out;
    std::string why;
    EXPECT_TRUE(saneFrame(work / "frame.png", 320, 180, &why)) << why;
}

// From an empty working folder, without -pack: each finds the pack it needs in /usr/share/stardrift.
TEST_F(Package, PlayersFindTheirDataWithoutPack)
{
    const fs::path work = scratch->dir / "players";
    fs::create_directories(work);
    Outcome scene = runIn(work, "stardrift-scene", "-width 160 -height 90 -snapshot 30 scene.png", 120);
    EXPECT_EQ(scene.code, 0) << scene.out;
    std::string why;
    EXPECT_TRUE(saneFrame(work / "scene.png", 160, 90, &why)) << why;

    Outcome dialog = runIn(work, "stardrift-dialogs", "msgbox.xml -snapshot dialog.png");
    EXPECT_EQ(dialog.code, 0) << dialog.out;
    EXPECT_TRUE(fs::is_regular_file(work / "dialog.png"));

    // A single-triangle OBJ file; the import must write a pack of more than 1000 bytes.
    std::ofstream(work / "tri.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    Outcome import = runIn(work, "stardrift-import", "tri.obj tri.snv -pack tri.dat");
    EXPECT_EQ(import.code, 0) << import.out;
    EXPECT_GT(fs::exists(work / "tri.dat") ? fs::file_size(work / "tri.dat") : 0, 1000u);

    // The show's music from the pack, into OpenAL Soft's wave-file output, stopped after a moment.
    std::ofstream(work / "alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << (work / "out.wav").string()
                                        << "\n";
    // timeout sends SIGINT after 3 seconds. The exit code is not checked, only the " playing "
    // line in the output.
    Outcome play = run("env -C " + quote(work) + " ALSOFT_CONF=alsoft.conf timeout -s INT 3 " +
                       quote(installed("stardrift-play")) + " music.ogg </dev/null");
    EXPECT_NE(play.out.find(" playing "), std::string::npos) << play.out;
}

}  // namespace
