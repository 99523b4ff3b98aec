// The demo's start-up run as a whole process: fatal content and effect failures end with a message
// and code 1 through the shutdown slots; a normal start-up redraws the loading screen where it should
// and reads every content file from the pack.
#include <gtest/gtest.h>

#include "run_cmd.h"
#include "scratch_dir.h"
#include "read_file.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string &s)
{
    return "'" + s + "'";
}

// The "[init] call : " or "[exit] call : " lines of a log, in order.
std::vector<std::string> calls(const std::string &log, const std::string &prefix)
{
    std::vector<std::string> names;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            names.push_back(line.substr(prefix.size()));
    return names;
}

// The names stored in a pack, as its writer lists them ("orig size, stored size, kind, name").
std::set<std::string> packNames(const fs::path &pack)
{
    std::set<std::string> names;
    Outcome r = run(std::string(ORV_PACK) + " list " + quote(pack.string()), 60);
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (line.size() > 24)
            names.insert(line.substr(24));
    return names;
}

// "name|path" lines of the show's pack list.
std::vector<std::pair<std::string, std::string>> packList()
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(ReadFile(PACK_LIST));
    for (std::string line; std::getline(in, line);) {
        size_t bar = line.find('|');
        if (bar != std::string::npos)
            entries.emplace_back(line.substr(0, bar), line.substr(bar + 1));
    }
    return entries;
}

// A copy of the demo in DIR beside a pack of the show's content in which NAME is left out (BYTES
// null) or replaced by BYTES. False on failure.
bool stageDemo(const fs::path &dir, const char *name, const char *bytes)
{
    if (dir.empty())
        return false;
    // The replacement must not lie beside the demo, where it would shadow the pack.
    fs::create_directories(dir / "src");
    std::ofstream list(dir / "src" / "pack.list");
    for (const auto &[entry, path] : packList()) {
        if (entry == name) {
            if (!bytes)
                continue;
            std::ofstream(dir / "src" / entry, std::ios::binary) << bytes;
            list << entry << '|' << (dir / "src" / entry).string() << '\n';
        } else {
            list << entry << '|' << path << '\n';
        }
    }
    list.close();
    std::error_code ec;
    fs::copy_file(DEMO_PATH, dir / "demo", ec);
    if (ec)
        return false;
    fs::permissions(dir / "demo", fs::perms::owner_all, ec);
    Outcome r = run(std::string(ORV_PACK) + " create --store '*' " + quote((dir / "demo.dat").string()) + " -l " +
                        quote((dir / "src" / "pack.list").string()),
                    120);
    if (r.code != 0) {
        ADD_FAILURE() << r.out;
        return false;
    }
    return true;
}

struct FailureCase {
    const char *what;
    const char *entry;    // pack entry to change
    const char *bytes;    // its new contents; null leaves it out
    const char *message;  // expected in the error box text
};

const FailureCase kFailures[] = {
    {"shader that does not compile", "bokeh.frag", "void main() { this is not GLSL }\n",
     "Error!: Unable to create the bokeh effect."},
    {"shader source missing", "dirty.frag", nullptr, "Error!: Unable to open dirty.frag"},
    {"uniform the shader does not use", "massEffect.frag", "void main() { gl_FragColor = vec4(1.0); }\n",
     " location not found"},
    {"sprite texture missing", "envflare.tga", nullptr,
     "Error!: Error occoured ! Texture Loader Error. ( envflare.tga )"},
    {"texture that does not decode", "dirt4.png", "this is no image\n",
     "Error!: Error occoured ! Texture Loader Error. ( dirt4.png )"},
    {"raw image missing", "chrome.tga", nullptr, "Error!: File not found: chrome.tga."},
    {"mesh part missing", "0000_Torus Knot001.vertexnormal", nullptr,
     "Error!: File not found: 0000_Torus Knot001.vertexnormal."},
};

TEST(StartupFailure, EndsWithMessageCodeOneAndTheShutdownSlots)
{
    for (const FailureCase &c : kFailures) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch(std::string("orv_startup_") + c.entry + "_");
        const fs::path &dir = scratch.dir;
        ASSERT_TRUE(stageDemo(dir, c.entry, c.bytes));
        fs::path log = dir / "demo.log";
        Outcome r = run(quote((dir / "demo").string()) + " -default -v -debug-log " + quote(log.string()), 240);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // One message: the first failure ends the start-up.
        EXPECT_EQ(r.out.find("Error!:"), r.out.rfind("Error!:")) << r.out;
        // Leaving through the shutdown slots, from the highest down, puts the desktop back.
        std::string l = ReadFile(log);
        EXPECT_EQ(calls(l, "[exit] call : "),
                  (std::vector<std::string>{"Uninit texture loader ...", "Uninit GLU unit ...", "Uninit GL unit ...",
                                            "Uninit window manager ...", "Release base lib ..."}))
            << l;
        // The same text in the show's message dialog, closed with Enter.
        Outcome d = run("env -u ORVELLE_MSGBOX sh -c 'timeout 200 xdotool search --sync --onlyvisible --name "
                        "\"^Message$\" key --window %1 Return & exec \"$0\" -default -v -debug-log \"$1\"' " +
                            quote((dir / "demo").string()) + " " + quote((dir / "dialog.log").string()),
                        240);
        EXPECT_EQ(d.code, 1) << d.out;
        std::string shown = c.message;
        if (shown.rfind("Error!: ", 0) == 0)
            shown = "[dlg] message dialog: " + shown.substr(strlen("Error!: "));
        EXPECT_NE(ReadFile(dir / "dialog.log").find(shown), std::string::npos) << ReadFile(dir / "dialog.log");
        if (r.code != 1 || d.code != 1)
            scratch.keep();  // to look at
    }
}

// One normal start-up of the built demo with file-layer details in its log, ended by a termination
// request once its window is up (the start-up completes, then the frame loop sees the request).
class ShowRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        logPath = new fs::path(fs::path(::testing::TempDir()) / "orv_startup_run.log");
        fs::remove(*logPath);
        std::string cmd = std::string("exec timeout -s KILL 600 ") + quote(DEMO_PATH) +
                          " -default -v -debug-file -debug-log " + quote(logPath->string());
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
            _exit(127);
        }
        Outcome win = run("xdotool search --sync --onlyvisible --name '^demo$'", 120);
        EXPECT_EQ(win.code, 0) << "no demo window: " << win.out;
        kill(pid, SIGTERM);  // timeout hands it on to the demo
        int status = 0;
        waitpid(pid, &status, 0);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        log = new std::string(ReadFile(*logPath));
    }
    static void TearDownTestSuite()
    {
        delete log;
        delete logPath;
    }
    static inline fs::path *logPath;
    static inline std::string *log;
    static inline int exitCode = -1;
};

TEST_F(ShowRun, EndsWithZero)
{
    EXPECT_EQ(exitCode, 0) << *log;
}

// The module start registers the window manager, GL, GLU and the image loader, started in slot order.
TEST_F(ShowRun, StartUpSlotsRunInOrder)
{
    EXPECT_EQ(calls(*log, "[init] call : "),
              (std::vector<std::string>{"Window manager ...", "GL unit ...", "GLU unit ...", "Texture loader ..."}))
        << log->substr(0, 4000);
}

TEST_F(ShowRun, LoadingScreenRedrawnUpToTheFullBar)
{
    EXPECT_NE(log->find("[init] loading screen: 104 redraws, bar at 999.44 (100%)"), std::string::npos)
        << log->substr(0, 4000);
}

// Every name the show and its effects open for reading is served by the pack, which therefore holds
// it with the exact case; no plain file took its place.
TEST_F(ShowRun, EveryContentFileComesFromThePack)
{
    const std::set<std::string> inPack = packNames(fs::path(BUILD_DIR) / "demo.dat");
    ASSERT_FALSE(inPack.empty());
    const std::string marker = "SYS_FileOpen()]  - ";
    std::set<std::string> opened;
    std::istringstream in(*log);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        std::string rest = line.substr(at + marker.size());  // "<backend>, kind <n>: <name>"
        size_t colon = rest.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        std::string backend = rest.substr(0, rest.find(", kind "));
        std::string kind = rest.substr(rest.find(", kind ") + 7, colon - rest.find(", kind ") - 7);
        std::string name = rest.substr(colon + 2);
        if (std::stoi(kind) & (16 | 32))
            continue;  // written, not read: the log itself
        if (name.size() >= 9 && name.compare(name.size() - 9, 9, "/demo.dat") == 0)
            continue;  // the pack
        opened.insert(name);
        EXPECT_EQ(backend, "Pack handler") << name;
        EXPECT_EQ(inPack.count(name), 1u) << name;
    }
    // The log really lists the opens: some of every kind of content.
    for (const char *name :
         {"loading.ife", "01.rms", "music.msd", "fs.vert", "bokeh.frag", "envflare.tga", "skyboxnegz.tga",
          "0000_Torus Knot001.face", "chrome.tga", "brenlow.tga", "vege.ife", "0001_Box001.color", "music.ogg"})
        EXPECT_EQ(opened.count(name), 1u) << name;
}

// The file layer reads a plain file beside the program before the pack: a stale one would silently
// replace the packed content.
TEST(ContentPack, NoPlainFileBesideTheDemoShadowsAnEntry)
{
    const std::set<std::string> inPack = packNames(fs::path(BUILD_DIR) / "demo.dat");
    ASSERT_FALSE(inPack.empty());
    for (const auto &e : fs::directory_iterator(BUILD_DIR))
        EXPECT_EQ(inPack.count(e.path().filename().string()), 0u) << e.path() << " shadows the pack entry";
}

}  // namespace
