// The live show under X with the transport keys and the remote control, its sound written by SDL's
// "disk" audio driver. One show runs for the whole suite; the cases run in the order written, and the
// last ends the show and looks at the sound it wrote.
#include "show/core/clock.h"

#include "base/mem.h"
#include "base/socket.h"

#include "golden_diff.h"
#include "run_cmd.h"
#include "xhelp.h"
#include "remote_client.h"
#include "read_file.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Client : RemoteClient {
    explicit Client(int port) : RemoteClient(port, 20) {}
};

struct Status {
    int time = -1, pattern = -1, row = -1;
    std::string state;
    long frames = -1;
    int loop_first = -1, loop_last = -1;
};

Status parse(const std::string &line)
{
    Status s;
    std::istringstream in(line);
    std::string word, loop;
    in >> word >> s.time >> s.pattern >> s.row >> s.state >> s.frames >> loop >> s.loop_first >> s.loop_last;
    if (word != "status")
        s.time = -1;
    return s;
}

// Frame k of the 60 fps step grid starts at k x 1000 / 60 ms.
int grid_after(int t)
{
    int k = 0;
    while (k * 1000 / 60 <= t)
        k++;
    return k * 1000 / 60;
}

int grid_before(int t)
{
    int k = 0;
    while ((k + 1) * 1000 / 60 < t)
        k++;
    return k * 1000 / 60;
}

int next_pattern(int t)
{
    return (t / PATTERN_MS + 1) * PATTERN_MS;
}

int previous_pattern(int t)
{
    return (t / PATTERN_MS - 1) * PATTERN_MS;
}

class LiveShow : public ::testing::Test {
protected:
    static inline pid_t pid = -1;
    static inline int port = 0;
    static inline std::string dir, out, audio, window;
    static inline std::unique_ptr<Client> remote;
    static inline int paused_at = -1;  // show time of the one pause of the first case

    static void SetUpTestSuite()
    {
        dir = ::testing::TempDir() + "live_show/";
        mkdir(dir.c_str(), 0755);
        out = dir + "stdout.txt";
        audio = dir + "audio.raw";
        std::remove(audio.c_str());
        std::remove(out.c_str());  // an old run's port must not be read
        pid = fork();
        if (pid == 0) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
            // Started in the scratch folder: relative snapshot files land there.
            if (!freopen(out.c_str(), "w", stdout) || chdir(dir.c_str()) != 0)
                _exit(127);
            const std::string cmd = std::string("exec timeout -s KILL 400 ") + DEMO_PATH +
                                    " -default -width 320 -listen 0 -v -debug-log " + dir + "demo.log";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
            _exit(127);
        }
        port = RemoteListeningPort(out, 1200);
        if (!port)
            return;
        remote = std::make_unique<Client>(port);
        std::string id;
        FILE *p = popen("timeout 60 xdotool search --sync --onlyvisible --name '^demo$' | head -1", "r");
        char buf[64] = "";
        if (p && fgets(buf, sizeof buf, p))
            id = buf;
        if (p)
            pclose(p);
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
            id.pop_back();
        window = id;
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
        ASSERT_GT(port, 0) << "the show never listened";
        ASSERT_TRUE(remote && remote->ok);
    }

    static Status status() { return parse(remote->ask("status")); }
    // Asks for the status until COND holds; the last status.
    template <class F>
    static Status until(F cond, int tries = 600)
    {
        Status s = status();
        for (int i = 0; i < tries && !cond(s); i++) {
            sleep_ms(50);
            s = status();
        }
        return s;
    }
    static bool key(const char *name) { return xdo(("key --window " + window + " " + name).c_str()); }
    // Presses Q and returns the "TIME ROW PATTERN" line it printed.
    static std::string q_line()
    {
        const size_t before = ReadFile(out).size();
        if (!key("q"))
            return "";
        for (int i = 0; i < 400; i++) {
            std::string o = ReadFile(out);
            if (o.size() > before && o.back() == '\n') {
                o.pop_back();
                return o.substr(o.rfind('\n') + 1);
            }
            sleep_ms(25);
        }
        return "";
    }
    static std::string position(const Status &s)
    {
        return std::to_string(s.time) + " " + std::to_string(s.row) + " " + std::to_string(s.pattern);
    }
};

TEST_F(LiveShow, PauseHoldsTheClock)
{
    Status s = until([](const Status &s) { return s.time >= 1500; });
    ASSERT_GE(s.time, 1500);
    ASSERT_EQ(remote->ask("pause"), "ok");
    const Status held = status();
    EXPECT_EQ(held.state, "paused");
    sleep_ms(1000);
    const Status later = status();
    EXPECT_EQ(later.time, held.time) << "a second later the clock has not moved";
    EXPECT_GT(later.frames, held.frames) << "frames are drawn while paused";
    paused_at = held.time;
    ASSERT_EQ(remote->ask("play"), "ok");
    s = until([](const Status &s) { return s.time >= paused_at + 1500; });
    EXPECT_EQ(s.state, "playing");
}

TEST_F(LiveShow, KeysStepJumpAndLoop)
{
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(xdo(("mousemove --window " + window + " 10 10").c_str()));
    ASSERT_TRUE(key("space"));
    Status s = until([](const Status &s) { return s.state == "paused"; });
    ASSERT_EQ(s.state, "paused");
    EXPECT_EQ(q_line(), position(s));

    const struct {
        const char *key;
        int (*to)(int now);
    } moves[] = {
        {"period", grid_after},         {"period", grid_after},         {"comma", grid_before},
        {"bracketright", next_pattern}, {"bracketright", next_pattern}, {"bracketleft", previous_pattern},
    };
    for (const auto &m : moves) {
        const int want = m.to(s.time);
        ASSERT_TRUE(key(m.key));
        s = until([&](const Status &s) { return s.time != -1 && s.time == want; }, 100);
        EXPECT_EQ(s.time, want) << m.key;
        EXPECT_EQ(s.state, "paused") << m.key;
        EXPECT_EQ(q_line(), position(s)) << m.key;
    }
    EXPECT_EQ(s.row, 0) << "a pattern jump lands on the pattern's first row";

    // L loops the current pattern: played from near its end, the show comes back to its start.
    const int pattern = s.pattern;
    ASSERT_TRUE(key("l"));
    s = until([](const Status &s) { return s.loop_first >= 0; }, 100);
    EXPECT_EQ(s.loop_first, pattern);
    EXPECT_EQ(s.loop_last, pattern);
    const int near_end = (pattern + 1) * PATTERN_MS - 400;
    ASSERT_EQ(remote->ask("seek " + std::to_string(near_end)), "ok");
    ASSERT_TRUE(key("space"));
    s = until([&](const Status &s) { return s.time >= 0 && s.time < near_end; });
    EXPECT_EQ(s.pattern, pattern) << "the loop went back instead of on";
    EXPECT_EQ(s.state, "playing");
    ASSERT_TRUE(key("l"));
    s = until([](const Status &s) { return s.loop_first < 0; }, 100);
    EXPECT_LT(s.loop_first, 0) << "L again ends the loop";
}

// The timeline of the paused 320 x 180 window: its bar spans x 4 .. 316 over the show, its note rows lie
// around y 165. A click goes to the time under the pointer; a drag moves the picture while the button is
// held; the show stays paused.
TEST_F(LiveShow, ClickAndDragOnTheTimeline)
{
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(remote->ask("pause"), "ok");
    const auto x_of = [](int ms) { return std::to_string(4 + 312 * (long)ms / MUSICLENGTH); };
    const int column = MUSICLENGTH / 312 + 1;
    const std::string on = "mousemove --window " + window + " ";
    ASSERT_TRUE(xdo((on + x_of(198000) + " 165 click 1").c_str()));
    Status s = until([](const Status &s) { return std::abs(s.time - 198000) <= column; }, 100);
    EXPECT_NEAR(s.time, 198000, column) << "a click seeks";
    ASSERT_TRUE(xdo((on + x_of(66000) + " 165 mousedown 1").c_str()));
    ASSERT_TRUE(xdo((on + x_of(132000) + " 120").c_str()));  // above the bar: still dragging
    s = until([](const Status &s) { return std::abs(s.time - 132000) <= column; }, 100);
    EXPECT_NEAR(s.time, 132000, column) << "the picture follows the drag";
    ASSERT_TRUE(xdo("mouseup 1"));
    ASSERT_TRUE(xdo((on + x_of(20000) + " 20 click 1").c_str()));  // on the picture: nothing
    sleep_ms(300);
    s = status();
    EXPECT_NEAR(s.time, 132000, column);
    EXPECT_EQ(s.state, "paused");
}

TEST_F(LiveShow, ScriptedClientRunsEveryCommand)
{
    const struct {
        const char *command, *answer;
    } script[] = {
        {"pause", "ok"},
        {"seek 13714", "ok"},
        {"status", "status 13714 2 0 paused"},
        {"row 5 10", "ok"},
        {"status", "status 35357 5 10 paused"},
        {"loop 6 7", "ok"},
        {"status", "status 41142 6 0 paused"},
        {"loop off", "ok"},
        {"seek 300000", "error out of range"},
        {"jump 3", "error unknown command"},
        {"status", "status 41142 6 0 paused"},
    };
    for (const auto &c : script)
        EXPECT_EQ(remote->ask(c.command).substr(0, std::strlen(c.answer)), c.answer) << c.command;
    EXPECT_EQ(remote->ask(std::string(5000, 'x')), "error line too long");
    EXPECT_EQ(status().time, 41142) << "the connection stays after a bad and an overlong line";

    {  // a client that leaves in the middle of a line: its whole lines ran, the rest is dropped
        Client leaving(port);
        ASSERT_TRUE(leaving.ok);
        ASSERT_TRUE(leaving.send("seek 50000\nsee"));
    }
    Status s = until([](const Status &s) { return s.time == 50000; }, 100);
    EXPECT_EQ(s.time, 50000);
    ASSERT_EQ(remote->ask("play"), "ok");
    s = until([](const Status &s) { return s.time > 50000; });
    EXPECT_EQ(s.state, "playing");
}

TEST_F(LiveShow, TwentyClientsAtOnce)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 20; i++) {
        clients.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(clients.back()->ok) << i;
    }
    for (auto &c : clients)
        ASSERT_TRUE(c->send("status\n"));
    for (size_t i = 0; i < clients.size(); i++)
        EXPECT_EQ(clients[i]->line().substr(0, 7), "status ") << i;
}

// The window as drawn, written on request: a relative file lands in the folder the show was started in;
// one that cannot be written is refused with the system's reason, and the show goes on.
TEST_F(LiveShow, SnapshotsOfTheWindow)
{
    ASSERT_EQ(remote->ask("pause"), "ok");
    ASSERT_EQ(remote->ask("seek 13714"), "ok");
    const std::string file = dir + "shot.png";
    std::remove(file.c_str());
    EXPECT_EQ(remote->ask("snapshot shot.png"), "ok " + file);
    GOLDEN_IMAGE img;
    std::string err;
    ASSERT_EQ(GOLDEN_READPNG(file.c_str(), img, err), 0) << err;
    EXPECT_EQ(img.WIDTH, 320);
    EXPECT_EQ(img.HEIGHT, 180);
    size_t lit = 0;
    for (size_t i = 0; i + 2 < img.RGB.size(); i += 3)
        lit += img.RGB[i] + img.RGB[i + 1] + img.RGB[i + 2] > 30;
    EXPECT_GT(lit, img.RGB.size() / 3 / 20) << "the picture is not black";

    const std::string nowhere = dir + "no/such/folder/shot.png";
    const std::string answer = remote->ask("snapshot " + nowhere);
    EXPECT_EQ(answer.rfind("error " + nowhere + ": ", 0), 0u) << answer;
    EXPECT_NE(answer.find("No such file or directory"), std::string::npos) << answer;
    struct stat st;
    EXPECT_NE(stat((dir + "no").c_str(), &st), 0) << "nothing was made";
    const Status s = status();
    EXPECT_EQ(s.time, 13714) << "the show answers the next command normally";
    EXPECT_EQ(s.state, "paused");
}

// While two clients flood the show (256 KB of one endless line; commands whose answers are never
// read), a third is answered in the next frame every time, and the show time per frame stays near
// what it was before the flood: the frame loop takes bounded bites and never waits on a client.
TEST_F(LiveShow, FloodKeepsTheFrameRate)
{
    ASSERT_EQ(remote->ask("seek 60000"), "ok");
    ASSERT_EQ(remote->ask("play"), "ok");
    // Show ms per frame over at least 20 frames, from status answers one frame apart.
    auto measure = [](std::atomic<bool> *stop, long *answers) {
        Status first = status(), last = first;
        long n = 0;
        for (;;) {
            Status s = status();
            if (s.time < 0 || s.frames <= last.frames)
                return -1.0;  // no answer, or one not from a later frame
            last = s;
            n++;
            if (stop ? stop->load() && last.frames - first.frames >= 20 : last.frames - first.frames >= 20)
                break;
        }
        *answers = n;
        return (double)(last.time - first.time) / (double)(last.frames - first.frames);
    };
    long answers = 0;
    const double before = measure(nullptr, &answers);
    ASSERT_GT(before, 0);

    Client garbage(port), deaf(port);
    ASSERT_TRUE(garbage.ok && deaf.ok);
    std::atomic<bool> done{false};
    std::thread t1([&] {
        const std::string chunk(65536, 'g');
        for (int i = 0; i < 4; i++)
            garbage.send(chunk);
        garbage.send("\nstatus\n");
        std::string l;
        do
            l = garbage.line();
        while (l.rfind("error", 0) == 0);
        done = l.rfind("status ", 0) == 0;
        if (!done)
            done = true, std::fprintf(stderr, "flooding client got \"%s\"\n", l.c_str());
    });
    std::thread t2([&] {
        std::string lines;
        for (int i = 0; i < 200000; i++)
            lines += "status\n";
        deaf.send(lines);  // ends when the test shuts the connection
    });
    const double during = measure(&done, &answers);
    t1.join();
    shutdown(deaf.s.id, SHUT_RDWR);
    t2.join();
    std::printf("show ms per frame: %.1f before, %.1f during the flood (%ld answers)\n", before, during, answers);
    ASSERT_GT(during, 0) << "a status answer was missing or late while flooded";
    EXPECT_LT(during, 4 * before + 20) << "frames got longer while flooded";
}

TEST_F(LiveShow, QuitEndsTheShowAndTheSoundHeldDuringThePause)
{
    ASSERT_GE(paused_at, 0) << "the first case did not pause";
    ASSERT_EQ(remote->ask("quit"), "ok");
    int code = -1;
    for (int i = 0; i < 600; i++) {
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            code = WIFEXITED(st) ? WEXITSTATUS(st) : -2;
            pid = -1;
            break;
        }
        sleep_ms(50);
    }
    EXPECT_EQ(code, 0);
    // The delay of the sound output was measured at start: the disk driver's buffer of 1024 frames.
    const std::string log = ReadFile(dir + "demo.log");
    EXPECT_NE(log.find("[live] audio latency: 23 ms (0 ms queued, 23 ms device buffer); -av-offset 0"),
              std::string::npos)
        << log.substr(0, 2000);

    // The music as decoded, as long as the written sound could reach into it.
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(MUSIC_OGG, &vf), 0);
    std::vector<int16_t> music;
    const size_t want = (size_t)(paused_at + 5000) * 441 / 10 * 2;
    char buf[8192];
    int section;
    while (music.size() < want) {
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (n <= 0)
            break;
        music.insert(music.end(), (int16_t *)buf, (int16_t *)(buf + n));
    }
    ov_clear(&vf);
    const std::string raw = ReadFile(audio);
    const int16_t *w = (const int16_t *)raw.data();
    const size_t frames = raw.size() / 4, mframes = music.size() / 2;
    auto frame_eq = [&](size_t wi, size_t mi) {
        return w[2 * wi] == music[2 * mi] && w[2 * wi + 1] == music[2 * mi + 1];
    };
    auto silent = [&](size_t wi) { return w[2 * wi] == 0 && w[2 * wi + 1] == 0; };

    // The sound starts with the music from its beginning and plays it unbroken up to the pause.
    size_t m0 = 0, w0 = 0;
    while (m0 < mframes && music[2 * m0] == 0 && music[2 * m0 + 1] == 0)
        m0++;
    while (w0 < frames && silent(w0))
        w0++;
    ASSERT_GE(w0, m0);
    const size_t shift = w0 - m0;
    size_t a = m0;
    while (a < mframes && shift + a < frames && frame_eq(shift + a, a))
        a++;
    const size_t pause_frame = (size_t)paused_at * 441 / 10;
    // (the disk driver paces itself by sleeping, so under load its sound falls a little behind the clock)
    EXPECT_NEAR((double)a, (double)pause_frame, 44100 * 0.4) << "the music ran unbroken up to the pause";
    // Then silence while paused, then the music again from where it stopped: nothing went by unheard.
    size_t g = shift + a;
    while (g < frames && silent(g))
        g++;
    EXPECT_GT(g - (shift + a), 44100 * 3 / 10u) << "the pause was silent";
    ASSERT_LT(g + 4096, frames);
    long resumed = -1;
    const size_t from = a > 88200 ? a - 88200 : 0;
    for (size_t b = from; b < a + 88200 && b + 4096 < mframes && resumed < 0; b++) {
        size_t k = 0;
        while (k < 4096 && frame_eq(g + k, b + k))
            k++;
        if (k == 4096)
            resumed = (long)b;
    }
    ASSERT_GE(resumed, 0) << "the sound after the pause is not the music near the pause";
    std::printf("paused at %d ms: music ran to %.1f ms, silence for %.1f ms, resumed at %.1f ms of the music\n",
                paused_at, a / 44.1, (g - shift - a) / 44.1, resumed / 44.1);
    EXPECT_NEAR((double)resumed, (double)a, 44100 * 0.4)
        << "the music resumed " << (resumed - (long)a) * 1000 / 44100 << " ms from where it stopped";
}

// Bad values of the live switches are refused before anything starts; a port in use is refused
// once the show would begin.
TEST(LiveSwitches, BadValuesAreRefused)
{
    const struct {
        const char *args, *message;
        int code;
    } cases[] = {
        {"-listen abc", "-listen needs a whole number from 0 to 65535, not \"abc\"", 2},
        {"-listen 70000", "-listen needs a whole number from 0 to 65535, not \"70000\"", 2},
        {"-av-offset 12x", "-av-offset needs a whole number from -10000 to 10000, not \"12x\"", 2},
        {"-listen 0 -listen-address no.such.host.invalid", "-listen-address needs an IPv4 address or host name", 2},
        {"-quality medium", "-quality takes auto, full or fast, not \"medium\"", 2},
        {"-quality", "-quality takes auto, full or fast, not \"\"", 2},
        {"-scale 40", "-scale takes a percent from 50 to 100, not \"40\"", 2},
        {"-scale 101", "-scale takes a percent from 50 to 100, not \"101\"", 2},
        {"-scale 7x", "-scale takes a percent from 50 to 100, not \"7x\"", 2},
    };
    for (const auto &c : cases) {
        Outcome r = run(std::string(DEMO_PATH) + " -default -c " + c.args, 60);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("creatwindow"), std::string::npos) << "refused before the window\n" << r.out;
    }
    SYS_Socket_t taken{};
    ASSERT_EQ(SYS_SocketNew(&taken, "127.0.0.1", 0), 0);
    ASSERT_EQ(SYS_SocketListen(&taken), 0);
    const std::string port = std::to_string(taken.port);
    Outcome r = run(std::string(DEMO_PATH) + " -default -c -width 320 -listen " + port, 120);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("creatwindow"), std::string::npos) << "this one is found when the show starts";
    EXPECT_NE(r.out.find("remote: cannot listen on 127.0.0.1:" + port), std::string::npos) << r.out;
    SYS_SocketClose(&taken);
}

}  // namespace
