// The remote control: its commands against a hand-driven transport, one client's line buffers, and the
// server on the loopback address polled the way the frame loop polls it (one poll is one frame).
#include "show/loop/remote.h"
#include "show/loop/transport.h"

#include "base/mem.h"
#include "base/socket.h"

#include "live_fake.h"
#include "remote_client.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string command(const char *line, int *quit = nullptr)
{
    char answer[REMOTE_ANSWER_MAX];
    size_t n = REMOTE_Command(line, answer, quit);
    return std::string(answer, n);
}

class Remote : public ::testing::Test {
protected:
    void SetUp() override { FakeShow::start(); }
    void TearDown() override
    {
        REMOTE_Close();
        TRANSPORT_Init(TRANSPORT_ShowIO(), 0);
    }
};

// Each command line, its answer and the position and state it leaves, in order.
TEST_F(Remote, CommandsMoveTheTransport)
{
    const struct {
        const char *line, *answer;
    } cases[] = {
        {"status", "status 0 0 0 playing 0\n"},
        {"pause", "ok\n"},
        {"seek 13714", "ok\n"},
        {"status", "status 13714 2 0 paused 0\n"},
        {"row 5 10", "ok\n"},
        {"status", "status 35357 5 10 paused 0\n"},
        {"row 38 32", "ok\n"},
        {"status", "status 263995 38 32 paused 0\n"},
        {"loop 3 4", "ok\n"},
        {"status", "status 20571 3 0 paused 0 loop 3 4\n"},
        {"loop off", "ok\n"},
        {"play", "ok\n"},
        {"  STATUS\t", "status 20571 3 0 playing 0\n"},
        {"seek 0", "ok\n"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(command(c.line), c.answer) << c.line;
    int quit = 0;
    EXPECT_EQ(command("quit", &quit), "ok\n");
    EXPECT_EQ(quit, -1);
}

TEST_F(Remote, BadCommandsAreAnsweredAndChangeNothing)
{
    const struct {
        const char *line, *answer;
    } cases[] = {
        {"bogus", "error unknown command\n"},
        {"seek", "error usage: seek MS\n"},
        {"seek x", "error usage: seek MS\n"},
        {"seek 12x", "error usage: seek MS\n"},
        {"seek 1 2", "error usage: seek MS\n"},
        {"seek 99999999999999999999", "error usage: seek MS\n"},
        {"seek -1", "error out of range\n"},
        {"seek 264000", "error out of range\n"},
        {"row 39 0", "error out of range\n"},
        {"row 38 33", "error out of range\n"},
        {"row 1 64", "error out of range\n"},
        {"row -1 0", "error out of range\n"},
        {"row 1", "error usage: row PATTERN ROW\n"},
        {"loop 4 3", "error out of range\n"},
        {"loop 0 39", "error out of range\n"},
        {"loop -1 2", "error out of range\n"},
        {"loop on", "error usage: loop FIRST LAST | loop off\n"},
        {"loop", "error usage: loop FIRST LAST | loop off\n"},
        {"play now", "error usage: play\n"},
        {"status please", "error usage: status\n"},
        {"quit now", "error usage: quit\n"},
        {"a b c d e f", "error unknown command\n"},
        {"snapshot", "error usage: snapshot FILE.png\n"},
        {"snapshot shot.jpg", "error usage: snapshot FILE.png\n"},
        {"snapshot .png", "error usage: snapshot FILE.png\n"},
        {"snapshot my shot.png", "error usage: snapshot FILE.png\n"},
        {"snapshot shot.png", "error no window here\n"},  // only a client's line waits for a frame
        {"\x01\xff", "error unknown command\n"},
    };
    int quit = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(command(c.line, &quit), c.answer) << c.line;
        EXPECT_EQ(TRANSPORT_Now(), 0) << c.line;
    }
    EXPECT_FALSE(TRANSPORT_Paused());
    EXPECT_EQ(quit, 0);
}

std::string output(REMOTE_CONN *c)
{
    std::string s(c->out, c->out_len);
    REMOTE_Sent(c, c->out_len);
    return s;
}

TEST_F(Remote, LinesArriveInPieces)
{
    auto c = std::make_unique<REMOTE_CONN>();
    REMOTE_ConnReset(c.get());
    for (const char *piece : {"sta", "tus", "\r\nse", "ek 1", "000\npause\n", "stat"})
        REMOTE_Input(c.get(), piece, std::strlen(piece), nullptr);
    EXPECT_EQ(output(c.get()), "status 0 0 0 playing 0\nok\nok\n");
    EXPECT_EQ(std::string(c->in, c->in_len), "stat") << "a partial line waits";
    REMOTE_Input(c.get(), "us\n", 3, nullptr);
    EXPECT_EQ(output(c.get()), "status 1000 0 9 paused 0\n");
}

TEST_F(Remote, AnOverlongLineIsDroppedWithOneError)
{
    auto c = std::make_unique<REMOTE_CONN>();
    REMOTE_ConnReset(c.get());
    const std::string longest(REMOTE_LINE_MAX, ' ');
    const struct {
        std::vector<std::string> pieces;
        std::string answers;
    } cases[] = {
        {{longest + "\n"}, ""},  // as long as a line may be: taken (blank, so no answer)
        {{longest + "x\n"}, "error line too long\n"},
        {{std::string(300, 'x'), std::string(3000, 'y'), "\nseek 5\nstatus\n"}, "error line too long\nok\nstatus 5 "},
        {{std::string(5000, 'z') + "\nstatus\n"}, "error line too long\nstatus 5 "},
    };
    for (const auto &k : cases) {
        for (const std::string &p : k.pieces)
            REMOTE_Input(c.get(), p.data(), p.size(), nullptr);
        EXPECT_EQ(output(c.get()).substr(0, k.answers.size()), k.answers);
        EXPECT_EQ(c->in_len, 0u);
        EXPECT_FALSE(c->skipping);
    }
}

TEST_F(Remote, FullAnswerBufferHoldsTheRestBack)
{
    auto c = std::make_unique<REMOTE_CONN>();
    REMOTE_ConnReset(c.get());
    std::string flood;
    for (int i = 0; i < 2000; i++)
        flood += "status\n";
    size_t taken = REMOTE_Input(c.get(), flood.data(), flood.size(), nullptr);
    EXPECT_EQ(taken, flood.size());
    EXPECT_LE(c->out_len, (size_t)REMOTE_OUT_MAX);
    EXPECT_GT(c->in_len, 0u) << "lines wait while the client reads nothing";
    size_t answered = 0;
    for (int round = 0; round < 100 && (c->in_len > 0 || c->out_len > 0); round++) {
        std::string out = output(c.get());
        for (char ch : out)
            answered += ch == '\n';
        REMOTE_Process(c.get(), nullptr);
    }
    EXPECT_EQ(answered, 2000u);
    // Input beyond the buffer is not taken: it stays with the sender.
    std::string big(REMOTE_IN_MAX + 100, 'q');
    REMOTE_ConnReset(c.get());
    c->out_len = REMOTE_OUT_MAX;  // nothing runs: every byte stays in
    EXPECT_EQ(REMOTE_Input(c.get(), big.data(), big.size(), nullptr), (size_t)REMOTE_IN_MAX);
}

// A stand-in for the frame loop's writer: the files it was asked for; a folder named "missing" fails.
struct FakeWriter {
    std::vector<std::string> files;
    static int write(const char *path, char *why, size_t whysize, void *ctx)
    {
        static_cast<FakeWriter *>(ctx)->files.push_back(path);
        if (!std::strstr(path, "/missing/"))
            return 0;
        std::snprintf(why, whysize, "%s: No such file or directory", path);
        return -1;
    }
};

// A snapshot is answered only when its frame is written; the client's later lines wait for it.
TEST_F(Remote, ASnapshotWaitsForItsFrame)
{
    const std::string deep = "/" + std::string(REMOTE_PATH_MAX - 20, 'd');  // the answer is longer than a line
    const struct {
        std::string dir, line, file, answer;
    } cases[] = {
        {"/start", "snapshot shot.png", "/start/shot.png", "ok /start/shot.png\n"},
        {"/start", "SNAPSHOT ./sub/Shot.PNG", "/start/sub/Shot.PNG", "ok /start/sub/Shot.PNG\n"},
        {"/start", "snapshot /tmp/x.png", "/tmp/x.png", "ok /tmp/x.png\n"},
        {"/start", "snapshot missing/x.png", "/start/missing/x.png",
         "error /start/missing/x.png: No such file or directory\n"},
        {deep, "snapshot shot.png", deep + "/shot.png", "ok " + deep + "/shot.png\n"},
        {deep, "snapshot missing/x.png", deep + "/missing/x.png",
         "error " + deep + "/missing/x.png: No such file or directory\n"},
    };
    auto c = std::make_unique<REMOTE_CONN>();
    for (const auto &k : cases) {
        REMOTE_SetStartDir(k.dir.c_str());
        REMOTE_ConnReset(c.get());
        FakeWriter w;
        const std::string in = k.line + "\nseek 1000\nstatus\n";
        REMOTE_Input(c.get(), in.data(), in.size(), nullptr);
        EXPECT_EQ(output(c.get()), "") << k.line;
        EXPECT_EQ(std::string(c->in, c->in_len), "seek 1000\nstatus\n") << "later lines wait: " << k.line;
        EXPECT_EQ(TRANSPORT_Now(), 0) << k.line;
        REMOTE_Snapshot(c.get(), FakeWriter::write, &w, nullptr);
        EXPECT_EQ(w.files, std::vector<std::string>{k.file}) << k.line;
        EXPECT_EQ(output(c.get()), k.answer + "ok\nstatus 1000 0 9 playing 0\n") << k.line;
        REMOTE_Snapshot(c.get(), FakeWriter::write, &w, nullptr);
        EXPECT_EQ(w.files.size(), 1u) << "answered once: " << k.line;
        TRANSPORT_Seek(0);
    }
    REMOTE_ConnReset(c.get());
    const std::string too_long = "snapshot " + std::string(REMOTE_LINE_MAX - 13, 'f') + ".png\n";
    REMOTE_Input(c.get(), too_long.data(), too_long.size(), nullptr);
    EXPECT_EQ(output(c.get()), "error path too long\n");
    EXPECT_EQ(c->snapshot[0], 0);
    REMOTE_SetStartDir(nullptr);
}

// ---- over TCP

// A client that collects what has arrived without waiting, as the server answers frame by frame.
struct Client : RemoteClient {
    std::string pending;
    explicit Client(int port) : RemoteClient(port, 10) {}
    bool readable()
    {
        pollfd p = {s.id, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    // Takes what has arrived; false once the server has closed the connection.
    bool take()
    {
        char buf[4096];
        while (readable()) {
            int n = SYS_SocketRead(&s, buf, sizeof buf);
            if (n <= 0)
                return false;
            pending.append(buf, (size_t)n);
        }
        return true;
    }
    // The next answer line, if one has come.
    bool line(std::string *out)
    {
        take();
        size_t lf = pending.find('\n');
        if (lf == std::string::npos)
            return false;
        *out = pending.substr(0, lf);
        pending.erase(0, lf + 1);
        return true;
    }
};

// One frame of the show as far as the server is concerned.
void frame()
{
    REMOTE_Poll();
    TRANSPORT_Frame();
}

// Frames until the client has an answer line; the frames it took, or -1 when none came.
int await(Client &c, std::string *answer, int frames = 2000)
{
    for (int f = 1; f <= frames; f++) {
        frame();
        if (c.line(answer))
            return f;
        std::this_thread::yield();
    }
    return -1;
}

std::string ask(Client &c, const std::string &line)
{
    std::string answer;
    if (!c.send(line + "\n") || await(c, &answer) < 0)
        return "(no answer)";
    return answer;
}

class RemoteServer : public Remote {
protected:
    int quit = 0;
    int port = 0;
    void SetUp() override
    {
        Remote::SetUp();
        ASSERT_EQ(REMOTE_Open("127.0.0.1", 0, &quit), 0);
        port = REMOTE_Port();
        ASSERT_GT(port, 0);
    }
    // Frames until the server counts N clients.
    bool clients(int n)
    {
        for (int f = 0; f < 2000 && REMOTE_Clients() != n; f++) {
            frame();
            std::this_thread::yield();
        }
        return REMOTE_Clients() == n;
    }
};

TEST_F(RemoteServer, AScriptedClientRunsEveryCommand)
{
    Client c(port);
    ASSERT_TRUE(c.ok);
    const struct {
        const char *line, *answer;
    } script[] = {
        {"pause", "ok"},
        {"status", "status 0 0 0 paused"},
        {"seek 13714", "ok"},
        {"status", "status 13714 2 0 paused"},
        {"row 3 16", "ok"},
        {"status", "status 22286 3 16 paused"},
        {"loop 6 7", "ok"},
        {"status", "status 41142 6 0 paused"},
        {"play", "ok"},
        {"status", "status 41142 6 0 playing"},
        {"nonsense", "error unknown command"},
        {"status", "status 41142 6 0 playing"},
        {"quit", "ok"},
    };
    for (const auto &s : script)
        EXPECT_EQ(ask(c, s.line).substr(0, std::strlen(s.answer)), s.answer) << s.line;
    EXPECT_EQ(ask(c, "loop off"), "ok");
    EXPECT_EQ(quit, -1);
}

// Snapshots asked in one frame are all written after it is drawn, and answered then.
TEST_F(RemoteServer, SnapshotsAreTakenAfterTheFrame)
{
    REMOTE_SetStartDir("/start");
    Client a(port), b(port);
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_TRUE(clients(2));
    ASSERT_TRUE(a.send("snapshot a.png\nstatus\n") && b.send("snapshot missing/b.png\n"));
    std::string line;
    FakeWriter w;
    for (int f = 0; f < 2000 && w.files.size() < 2; f++) {
        frame();
        REMOTE_Snapshots(FakeWriter::write, &w);
    }
    EXPECT_FALSE(REMOTE_SnapshotsWaiting());
    std::sort(w.files.begin(), w.files.end());
    EXPECT_EQ(w.files, (std::vector<std::string>{"/start/a.png", "/start/missing/b.png"}));
    ASSERT_GE(await(a, &line), 0);
    EXPECT_EQ(line, "ok /start/a.png");
    ASSERT_GE(await(a, &line), 0);
    EXPECT_EQ(line.substr(0, 7), "status ") << "the held line ran after the snapshot";
    ASSERT_GE(await(b, &line), 0);
    EXPECT_EQ(line, "error /start/missing/b.png: No such file or directory");
    REMOTE_SetStartDir(nullptr);
}

TEST_F(RemoteServer, BadLinesKeepTheConnection)
{
    Client c(port);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(ask(c, "seek"), "error usage: seek MS");
    EXPECT_EQ(ask(c, std::string(1000, 'x')), "error line too long");
    EXPECT_EQ(ask(c, "status").substr(0, 7), "status ") << "the connection stays";
    EXPECT_EQ(REMOTE_Clients(), 1);
}

TEST_F(RemoteServer, AClientLeavingMidLineIsDroppedAlone)
{
    Client stays(port), leaves(port);
    ASSERT_TRUE(stays.ok && leaves.ok);
    ASSERT_TRUE(clients(2));
    ASSERT_TRUE(leaves.send("seek 5000\nsee"));
    SYS_SocketClose(&leaves.s);
    EXPECT_TRUE(clients(1));
    EXPECT_EQ(ask(stays, "status").substr(0, 12), "status 5000 ") << "whole lines ran, the half line did not";
}

TEST_F(RemoteServer, TwentyClientsAtOnceThenNoMoreThanTheLimit)
{
    // Connected one by one (the listening backlog is 8), then all held open together.
    std::vector<std::unique_ptr<Client>> all;
    for (int i = 0; i < 20; i++) {
        all.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(all.back()->ok) << i;
        ASSERT_TRUE(clients(i + 1));
    }
    // All send before the server looks: one frame serves them all.
    for (int i = 0; i < 20; i++)
        ASSERT_TRUE(all[i]->send("seek " + std::to_string(1000 * (i + 1)) + "\nstatus\n"));
    for (int i = 0; i < 20; i++) {
        std::string ok, status;
        ASSERT_GE(await(*all[i], &ok), 0) << i;
        ASSERT_GE(await(*all[i], &status), 0) << i;
        EXPECT_EQ(ok, "ok");
        EXPECT_EQ(status.substr(0, 7), "status ");
    }
    while ((int)all.size() < REMOTE_MAX_CLIENTS) {
        all.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(all.back()->ok);
        ASSERT_TRUE(clients((int)all.size()));
    }
    Client extra(port);
    ASSERT_TRUE(extra.ok);
    std::string answer;
    EXPECT_GE(await(extra, &answer), 0);
    EXPECT_EQ(answer, "error too many clients");
    for (int f = 0; f < 100 && extra.take(); f++)
        frame();
    EXPECT_FALSE(extra.take()) << "and the connection is closed";
    EXPECT_EQ(REMOTE_Clients(), REMOTE_MAX_CLIENTS);
    all.clear();
    EXPECT_TRUE(clients(0));
}

// While one client floods the server, another's commands are still answered within a frame or two:
// every frame takes a bounded bite of the flood and no frame waits on a flooding client.
TEST_F(RemoteServer, AFloodNeverStallsTheFrames)
{
    Client polite(port), garbage(port), deaf(port);
    ASSERT_TRUE(polite.ok && garbage.ok && deaf.ok);
    ASSERT_TRUE(clients(3));
    const size_t flood = 2 * 1024 * 1024;
    // 2 MB without a line feed, then a command: one error, the rest dropped, then served again.
    std::thread t1([&] {
        std::string chunk(65536, 'g');
        for (size_t sent = 0; sent < flood; sent += chunk.size())
            garbage.send(chunk);
        garbage.send("\nstatus\n");
    });
    // Commands whose answers are never read: the server stops taking them, it does not wait.
    std::thread t2([&] {
        std::string lines;
        for (int i = 0; i < 200000; i++)
            lines += "status\n";
        deaf.send(lines);  // ends when the test shuts the connection
    });
    int worst = 0;
    const long first_frame = TRANSPORT_Frames();
    std::string answer, last;
    while (last.substr(0, 7) != "status " && TRANSPORT_Frames() - first_frame < 100000) {
        ASSERT_TRUE(polite.send("status\n"));
        const int frames = await(polite, &answer, 50);
        ASSERT_GT(frames, 0) << "no answer within 50 frames while flooded";
        EXPECT_EQ(answer.substr(0, 7), "status ");
        worst = frames > worst ? frames : worst;
        while (garbage.line(&answer))
            last = answer;
    }
    t1.join();
    EXPECT_EQ(last.substr(0, 7), "status ") << "the flooding client is served again after its line";
    EXPECT_LE(worst, 2) << "answers came at most a frame late";
    EXPECT_GE(TRANSPORT_Frames() - first_frame, (long)(flood / REMOTE_IN_MAX)) << "the flood was taken in bites";
    shutdown(deaf.s.id, SHUT_RDWR);  // ends the deaf sender
    t2.join();
    EXPECT_EQ(ask(polite, "status").substr(0, 7), "status ");
}

TEST_F(RemoteServer, ListeningFailuresAreRefused)
{
    int q = 0;
    SYS_Socket_t other{};
    ASSERT_EQ(SYS_SocketNew(&other, "127.0.0.1", 0), 0);
    ASSERT_EQ(SYS_SocketListen(&other), 0);
    EXPECT_NE(REMOTE_Open("127.0.0.1", other.port, &q), 0) << "a port in use";
    EXPECT_EQ(REMOTE_Port(), 0);
    SYS_SocketClose(&other);
    EXPECT_NE(REMOTE_Open("no.such.host.invalid", 0, &q), 0);
    REMOTE_Poll();  // nothing open: nothing happens
}

}  // namespace
