// Creator mode in the live show under X: content saved into a "-dev-dir" folder while the show is held
// at one time changes the picture, and a save that does not load keeps the last good picture and says
// why over it. One show runs for the whole suite; the cases run in the order written, and the last
// ends the show and looks at its exit (the leak report of the sanitized build included).
#include "base/mem.h"
#include "base/socket.h"

#include "golden_diff.h"
#include "read_file.h"
#include "remote_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Client : RemoteClient {
    explicit Client(int port) : RemoteClient(port, 30) {}
};

const char *const kGoodRed = "#version 120\n"
                             "uniform sampler2D uOrigTexture;\n"
                             "varying vec2 uv;\n"
                             "void main()\n"
                             "{\n"
                             "    vec3 c = texture2D(uOrigTexture, uv).rgb;\n"
                             "    gl_FragColor = vec4(c.r * 0.5 + 0.5, c.g * 0.2, c.b * 0.2, 1.0);\n"
                             "}\n";
const char *const kGoodGreen = "#version 120\n"
                               "uniform sampler2D uOrigTexture;\n"
                               "varying vec2 uv;\n"
                               "void main()\n"
                               "{\n"
                               "    vec3 c = texture2D(uOrigTexture, uv).rgb;\n"
                               "    gl_FragColor = vec4(c.r * 0.2, c.g * 0.5 + 0.5, c.b * 0.2, 1.0);\n"
                               "}\n";
const char *const kBroken = "#version 120\n"
                            "uniform sampler2D uOrigTexture;\n"
                            "varying vec2 uv;\n"
                            "void main()\n"
                            "{\n"
                            "    gl_FragColor = vec4(oops, 1.0);\n"
                            "}\n";

struct Mean {
    double r = 0, g = 0, b = 0;
};

// Mean colour of the rows Y0 .. Y1 (fractions of the height), all columns.
Mean mean(const GOLDEN_IMAGE &img, double y0, double y1)
{
    Mean m;
    long n = 0;
    for (int y = (int)(y0 * img.HEIGHT); y < (int)(y1 * img.HEIGHT); y++)
        for (int x = 0; x < img.WIDTH; x++, n++) {
            const uint8_t *p = &img.RGB[((size_t)y * img.WIDTH + x) * 3];
            m.r += p[0], m.g += p[1], m.b += p[2];
        }
    if (n)
        m.r /= n, m.g /= n, m.b /= n;
    return m;
}

// Pixels of rows Y0 .. Y1 that differ by more than a rounding step.
long changed(const GOLDEN_IMAGE &a, const GOLDEN_IMAGE &b, double y0, double y1)
{
    long n = 0;
    for (int y = (int)(y0 * a.HEIGHT); y < (int)(y1 * a.HEIGHT); y++)
        for (int x = 0; x < a.WIDTH; x++) {
            const size_t at = ((size_t)y * a.WIDTH + x) * 3;
            for (int c = 0; c < 3; c++)
                if (std::abs(a.RGB[at + c] - b.RGB[at + c]) > 8) {
                    n++;
                    break;
                }
        }
    return n;
}

// The middle of the picture: below the debug overlay's lines, above the notes and the timeline.
constexpr double kMidTop = 0.30, kMidBottom = 0.62;
// Where the notes are written: the rows just above the timeline.
constexpr double kNotesTop = 0.62, kNotesBottom = 0.81;

class DevShow : public ::testing::Test {
protected:
    static inline pid_t pid = -1;
    static inline int port = 0;
    static inline std::string dir, content, out, err;
    static inline std::unique_ptr<Client> remote;
    static inline int held_at = -1;
    static inline GOLDEN_IMAGE before;  // the picture with the pack's shaders

    static void SetUpTestSuite()
    {
        dir = ::testing::TempDir() + "dev_show/";
        fs::remove_all(dir);
        content = dir + "content";
        fs::create_directories(content);
        out = dir + "stdout.txt";
        err = dir + "stderr.txt";
        pid = fork();
        if (pid == 0) {
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr) || chdir(dir.c_str()) != 0)
                _exit(127);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string cmd = std::string("exec timeout -s KILL 600 ") + DEMO_PATH +
                                    " -default -width 640 -dev-dir content -listen 0 -v -debug-log " + dir + "demo.log";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
            _exit(127);
        }
        port = RemoteListeningPort(out, 2400);
        if (port)
            remote = std::make_unique<Client>(port);
    }
    static void TearDownTestSuite()
    {
        remote.reset();
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void SetUp() override
    {
        ASSERT_GT(port, 0) << "the show never listened: " << ReadFile(err);
        ASSERT_TRUE(remote && remote->ok);
    }

    static void save(const std::string &name, const std::string &text)
    {
        const std::string tmp = content + "/." + name + ".part";
        std::ofstream(tmp, std::ios::binary) << text;
        fs::rename(tmp, content + "/" + name);
    }
    static int count(const std::string &line)
    {
        const std::string o = ReadFile(out);
        int n = 0;
        for (size_t at = o.find(line); at != std::string::npos; at = o.find(line, at + 1))
            n++;
        return n;
    }
    // Waits until LINE has been printed N times; false after 20 s.
    static bool printed(const std::string &line, int n = 1)
    {
        for (int i = 0; i < 400; i++) {
            if (count(line) >= n)
                return true;
            sleep_ms(50);
        }
        return false;
    }
    static GOLDEN_IMAGE snapshot(const char *name)
    {
        GOLDEN_IMAGE img;
        const std::string path = dir + name;
        EXPECT_EQ(remote->ask("snapshot " + path), "ok " + path);
        std::string why;
        EXPECT_EQ(GOLDEN_READPNG(path.c_str(), img, why), 0) << why;
        return img;
    }
    static std::string status() { return remote->ask("status"); }
};

TEST_F(DevShow, HeldAtOneTime)
{
    ASSERT_EQ(remote->ask("pause"), "ok");
    ASSERT_EQ(remote->ask("seek 30000"), "ok");
    sleep_ms(300);
    EXPECT_EQ(status().rfind("status 30000 ", 0), 0u) << status();
    before = snapshot("before.png");
    held_at = 30000;
}

TEST_F(DevShow, ShaderEditChangesTheNextPictures)
{
    save("dirty.frag", kGoodRed);
    ASSERT_TRUE(printed("dev: reloaded dirty.frag")) << ReadFile(out);
    sleep_ms(100);
    const GOLDEN_IMAGE red = snapshot("red.png");
    const Mean a = mean(before, kMidTop, kMidBottom), b = mean(red, kMidTop, kMidBottom);
    EXPECT_GT(b.r - b.g, a.r - a.g + 60) << "the picture turned red";
    EXPECT_EQ(status().rfind("status 30000 ", 0), 0u) << "the show time did not move";
    EXPECT_NE(status().find(" paused "), std::string::npos);
}

TEST_F(DevShow, BrokenShaderKeepsThePictureAndSaysWhy)
{
    const GOLDEN_IMAGE red = snapshot("red-again.png");
    save("dirty.frag", kBroken);
    ASSERT_TRUE(printed("dev: dirty.frag:6: ")) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("oops"), std::string::npos) << "the compiler's message";
    sleep_ms(100);
    const GOLDEN_IMAGE broken = snapshot("broken.png");
    EXPECT_EQ(changed(red, broken, kMidTop, kMidBottom), 0) << "the last good shader draws on";
    EXPECT_GT(changed(red, broken, kNotesTop, kNotesBottom), 500) << "the message is on the picture";
    EXPECT_NE(ReadFile(dir + "demo.log").find("dirty.frag:6: "), std::string::npos) << "and in the log";

    save("dirty.frag", kGoodGreen);
    ASSERT_TRUE(printed("dev: reloaded dirty.frag", 2));
    sleep_ms(100);
    const GOLDEN_IMAGE green = snapshot("green.png");
    const Mean g = mean(green, kMidTop, kMidBottom);
    EXPECT_GT(g.g - g.r, 60) << "fixed: the new shader draws";
}

TEST_F(DevShow, RapidSavesAreOneReloadAndAHalfWrittenFileIsNotTaken)
{
    const int reloads = count("dev: reloaded dirty.frag");
    for (int i = 0; i < 30; i++)
        std::ofstream(content + "/dirty.frag") << (i % 2 ? kGoodRed : kGoodGreen);
    ASSERT_TRUE(printed("dev: reloaded dirty.frag", reloads + 1));
    sleep_ms(600);
    EXPECT_EQ(count("dev: reloaded dirty.frag"), reloads + 1);

    const int fd = open((content + "/dirty.frag").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    const std::string text = kGoodRed;
    ASSERT_EQ(write(fd, text.data(), 40), 40);
    sleep_ms(800);
    EXPECT_EQ(count("dev: reloaded dirty.frag"), reloads + 1) << "taken while being written";
    EXPECT_EQ(count("dev: dirty.frag:"), 1) << "taken while being written";
    ASSERT_EQ(write(fd, text.data() + 40, text.size() - 40), (ssize_t)(text.size() - 40));
    close(fd);
    EXPECT_TRUE(printed("dev: reloaded dirty.frag", reloads + 2));
}

TEST_F(DevShow, OverlayAndSyncDataReplacedAtAFixedTime)
{
    const GOLDEN_IMAGE a = snapshot("overlay-before.png");
    // One opaque white box over the middle in place of the frame around the picture.
    save("keret.ife", "1\n1\nwhite.tga\n-\nbox\n1\n2\n0 640 360 0 0 640 200 255 255 255 255\n");
    ASSERT_TRUE(printed("dev: reloaded keret.ife")) << ReadFile(out);
    sleep_ms(100);
    const GOLDEN_IMAGE b = snapshot("overlay-after.png");
    EXPECT_GT(mean(b, 0.40, 0.60).g, mean(a, 0.40, 0.60).g + 40) << "the box is drawn";
    EXPECT_EQ(status().rfind("status 30000 ", 0), 0u);

    save("keret.ife", "1\n1\nwhite.tga\n-\nbox\n1\n");
    ASSERT_TRUE(printed("dev: keret.ife:")) << ReadFile(out);

    // The first level track at full scale: its bar in the debug overlay fills.
    save("01.rms", std::string(2 * 30000, '\xff'));
    ASSERT_TRUE(printed("dev: reloaded 01.rms")) << ReadFile(out);
    sleep_ms(100);
    const GOLDEN_IMAGE c = snapshot("sync-after.png");
    EXPECT_GT(changed(b, c, 0.0, 0.3), 20) << "the level bar moved";
    save("music.msd", "12345");
    ASSERT_TRUE(printed("dev: music.msd: too short")) << ReadFile(out);
    EXPECT_EQ(status().rfind("status 30000 ", 0), 0u) << "the show time did not move";
}

// The file the build packed as NAME, found through its pack list beside the program.
std::string packed(const std::string &name)
{
    std::ifstream list(fs::path(DEMO_PATH).parent_path() / "demo.dat.list");
    for (std::string line; std::getline(list, line);)
        if (line.rfind(name + "|", 0) == 0)
            return ReadFile(line.substr(name.size() + 1));
    return {};
}

// The point scenes read raw pictures and meshes: a new file changes the picture at the same time, a bad
// one is refused and the picture stays.
TEST_F(DevShow, RawPictureAndMeshReplacedAtAFixedTime)
{
    struct Case {
        const char *what;
        int at;            // a time whose scene reads the file
        const char *file;  // the good save: the packed file, changed
        std::string (*change)(std::string);
        const char *bad_file;  // a save that is refused
        std::string bad;
        const char *refusal;
        bool seen;  // whether the change shows in the middle of the picture at AT
    };
    const Case cases[] = {
        {"a portrait, its colours turned", 30000, "zul.tga",
         [](std::string t) {
             for (size_t i = 18; i < t.size(); i++)
                 t[i] = (char)(255 - (uint8_t)t[i]);
             return t;
         },
         "zul.tga", "short", "dev: zul.tga: too short", true},
        {"a mesh, shrunk", 100000, "0000_Torus Knot001.vertex",
         [](std::string t) {
             for (size_t i = 0; i + 4 <= t.size(); i += 4) {
                 float f;
                 std::memcpy(&f, &t[i], 4);
                 f *= 0.3f;
                 std::memcpy(&t[i], &f, 4);
             }
             return t;
         },
         "0000_Torus Knot001.face", "bad", "dev: 0000_Torus Knot001: empty mesh",
         // The knot on screen there is the scene engine's model; this mesh's points do not show.
         false},
    };
    // The packed frame again: the box of the overlay case would hide the middle.
    const int frames = count("dev: reloaded keret.ife");
    save("keret.ife", packed("keret.ife"));
    ASSERT_TRUE(printed("dev: reloaded keret.ife", frames + 1)) << ReadFile(out);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(remote->ask("seek " + std::to_string(c.at)), "ok");
        sleep_ms(300);
        const GOLDEN_IMAGE a = snapshot("raw-before.png");
        const std::string original = packed(c.file);
        ASSERT_FALSE(original.empty()) << c.file;
        const int reloads = count(std::string("dev: reloaded ") + c.file);
        save(c.file, c.change(original));
        ASSERT_TRUE(printed(std::string("dev: reloaded ") + c.file, reloads + 1)) << ReadFile(out);
        sleep_ms(100);
        const GOLDEN_IMAGE b = snapshot("raw-after.png");
        if (c.seen)
            EXPECT_GT(changed(a, b, kMidTop, kMidBottom), 2000) << "the new file is drawn";

        save(c.bad_file, c.bad);
        ASSERT_TRUE(printed(c.refusal)) << ReadFile(out);
        sleep_ms(100);
        const GOLDEN_IMAGE d = snapshot("raw-refused.png");
        EXPECT_EQ(changed(b, d, kMidTop, kMidBottom), 0) << "the last good file draws on";
        fs::remove(content + "/" + c.file);
        fs::remove(content + "/" + c.bad_file);
    }
    ASSERT_EQ(remote->ask("seek 30000"), "ok");
    sleep_ms(300);
    EXPECT_EQ(status().rfind("status 30000 ", 0), 0u);
}

// A new music.ogg is decoded aside and then played; one cut short is refused and the old music plays on.
TEST_F(DevShow, MusicReplacedAndACutOneRefused)
{
    const std::string music = packed("music.ogg");
    ASSERT_GT(music.size(), 1000u);
    save("music.ogg", music);
    ASSERT_TRUE(printed("dev: reloaded music.ogg")) << ReadFile(out);
    EXPECT_NE(ReadFile(dir + "demo.log").find("[music] reloaded: "), std::string::npos);
    save("music.ogg", music.substr(0, music.size() / 2));
    ASSERT_TRUE(printed("(the last good music stays)")) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find(" s of music for a 264.0 s show"), std::string::npos) << "how short it is";
    save("music.ogg", "not music");
    ASSERT_TRUE(printed("dev: music.ogg: not Ogg Vorbis music")) << ReadFile(out);
    EXPECT_EQ(count("dev: reloaded music.ogg"), 1);
    EXPECT_EQ(status().rfind("status 30000 ", 0), 0u) << "the show time did not move";
    EXPECT_NE(status().find(" paused "), std::string::npos);
}

TEST_F(DevShow, AHundredReloadsThenACleanExit)
{
    const int reloads = count("dev: reloaded dirty.frag");
    for (int i = 1; i <= 100; i++) {
        save("dirty.frag", i % 2 ? kGoodRed : kGoodGreen);
        ASSERT_TRUE(printed("dev: reloaded dirty.frag", reloads + i)) << i;
    }
    EXPECT_EQ(status().rfind("status 30000 ", 0), 0u);
    remote->send("quit\n");
    int st = -1;
    for (int i = 0; i < 600 && waitpid(pid, &st, WNOHANG) == 0; i++)
        sleep_ms(50);
    pid = -1;
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(err).find("LeakSanitizer"), std::string::npos) << ReadFile(err);
}

// An installed copy has no build next to it: -dev says where it looked and ends with status 2.
TEST(DevSwitches, WithoutAPackListDevEndsWithStatus2)
{
    const std::string dir = ::testing::TempDir() + "dev_installed/";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(DEMO_PATH, dir + "demo");
    const std::string cmd = "cd " + dir + " && ./demo -default -dev > out.txt 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << ReadFile(dir + "out.txt");
    const std::string text = ReadFile(dir + "out.txt");
    EXPECT_NE(text.find("demo.dat.list"), std::string::npos) << text;
    EXPECT_NE(text.find(dir + "build/demo.dat.list"), std::string::npos) << "where it looked";
    const std::string bad = "cd " + dir + " && ./demo -default -dev-dir no-such-folder > out.txt 2>&1";
    const int st2 = std::system(bad.c_str());
    EXPECT_TRUE(WIFEXITED(st2) && WEXITSTATUS(st2) == 2) << ReadFile(dir + "out.txt");
    fs::remove_all(dir);
}

}  // namespace
