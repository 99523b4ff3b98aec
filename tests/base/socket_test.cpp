// Sockets on the loopback address only. Every wait in these tests is bounded: a wait on the server
// first polls its watched sockets with a time limit, and client sockets get receive and send timeouts.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/dl.h"
#include "base/error.h"
#include "base_run.h"
#include "scratch_dir.h"
#include "base/mem.h"
#include "base/socket.h"

static const char *const LOOPBACK = "127.0.0.1";
// The time limit for Pending's poll, also used in whole seconds (10 s) for the socket timeouts set
// by Guard.
enum { GUARD_MS = 10000 };

static int OpenDescriptors()
{
    // The count includes the descriptor opendir itself holds and the "." and ".." entries. Callers
    // therefore compare only two counts with each other.
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    while (readdir(d))
        n++;
    closedir(d);
    return n;
}

// A failing test must not hang: client reads and writes give up after a while.
static void Guard(int fd)
{
    // Guard(-1), as Pair calls it when accept failed, only makes setsockopt fail.
    timeval tv = {GUARD_MS / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// True when one of the server's watched sockets is readable within the guard time.
static bool Pending(const SYS_Socket_t *server)
{
    // The array is sized by SYS_SOCKET_SETSIZE, the most entries fd_active reaches. Polling does
    // not consume data; it only shows the following accept has something to handle.
    pollfd p[SYS_SOCKET_SETSIZE];
    for (int i = 0; i < server->fd_active.count; i++)
        p[i] = {server->fd_active.fd[i], POLLIN, 0};
    return poll(p, (nfds_t)server->fd_active.count, GUARD_MS) > 0;
}

// Accept with a bounded wait; null when nothing came or the accept failed.
static SYS_Socket_t *AcceptEvent(SYS_Socket_t *server)
{
    SYS_Socket_t *c = nullptr;
    // The bounded poll comes first, so SYS_SocketAccept is called only when a watched socket is
    // readable.
    if (!Pending(server) || SYS_SocketAccept(server, &c) != 0)
        return nullptr;
    return c;
}

static void Release(SYS_Socket_t **c)
{
    // The record's host string is freed only when the record exists, before the record itself.
    if (*c)
        SYS_MemFree(&(*c)->host);
    SYS_MemFree(c);
}

// A listening record on a free loopback port.
struct Server {
    SYS_Socket_t s;
    Server()
    {
        // Port 0 requests any free port. Clients then read the chosen port from s.port after
        // listening.
        EXPECT_EQ(SYS_SocketNew(&s, LOOPBACK, 0), 0);
        EXPECT_EQ(SYS_SocketListen(&s), 0) << errGetLastError();
    }
    ~Server() { SYS_SocketClose(&s); }
};

// A connected client record with guarded waits.
struct Client {
    SYS_Socket_t s;
    explicit Client(int port)
    {
        EXPECT_EQ(SYS_SocketNew(&s, LOOPBACK, port), 0);
        EXPECT_EQ(SYS_SocketConnect(&s), 0) << errGetLastError();
        // Guard runs after connect because s.id is the connected descriptor only from then on.
        Guard(s.id);
    }
    ~Client() { SYS_SocketClose(&s); }
};

// A client and the server's record of the same connection, all on one thread.
struct Pair {
    Server server;
    // Members are built in declaration order: the server listens, the client connects to its port,
    // then the connection is accepted. Destruction runs in reverse, closing the connection record
    // first.
    Client client{server.s.port};
    SYS_Socket_t *conn = AcceptEvent(&server.s);
    Pair() { Guard(conn ? conn->id : -1); }
    ~Pair()
    {
        if (conn)
            SYS_SocketClose(conn);
        Release(&conn);
    }
};

class Socket : public ::testing::Test {
protected:
    ScratchDir tmp{ScratchDir::Enter};
    // The "-v" run writes its log to debug.log in the scratch directory, which Log reads back.
    BaseRun run{{"-v"}};
    static std::string Log() { return ReadFile("debug.log"); }
};

TEST_F(Socket, BadArgumentsAreRefused)
{
    SYS_Socket_t s;
    // s has a host but is never connected or listening. It serves as the valid-but-unready record
    // in several cases.
    ASSERT_EQ(SYS_SocketNew(&s, LOOPBACK, 1), 0);
    // out starts non-null, so the final check shows that a refused accept clears it.
    SYS_Socket_t *out = &s;
    char buf[4] = {'x', 'x', 'x', 'x'};
    struct Case {
        const char *what;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"new without record", [] { return SYS_SocketNew(nullptr, LOOPBACK, 1); }},
        {"new without server", [&] { return SYS_SocketNew(&s, nullptr, 1); }},
        {"new with port -1",
         [] {
             SYS_Socket_t t;
             return SYS_SocketNew(&t, LOOPBACK, -1);
         }},
        {"new with port 65536",
         [] {
             SYS_Socket_t t;
             return SYS_SocketNew(&t, LOOPBACK, 65536);
         }},
        {"resolve null", [] { return SYS_SocketResolve(nullptr) ? 0 : -1; }},
        {"connect null", [] { return SYS_SocketConnect(nullptr); }},
        {"listen null", [] { return SYS_SocketListen(nullptr); }},
        {"accept null", [&] { return SYS_SocketAccept(nullptr, &out); }},
        {"accept without out", [&] { return SYS_SocketAccept(&s, nullptr); }},
        {"accept on a record that does not listen", [&] { return SYS_SocketAccept(&s, &out); }},
        {"clear null", [] { return SYS_SocketClear(nullptr); }},
        {"clear unconnected", [&] { return SYS_SocketClear(&s); }},
        {"send null", [] { return SYS_SocketSend(nullptr, "a", 1); }},
        {"send 0 bytes", [&] { return SYS_SocketSend(&s, "a", 0); }},
        {"send no buffer", [&] { return SYS_SocketSend(&s, nullptr, 1); }},
        {"read 0 bytes", [&] { return SYS_SocketRead(&s, buf, 0); }},
        {"read null", [&] { return SYS_SocketRead(nullptr, buf, 1); }},
        {"fgets size 0", [&] { return SYS_SocketFGets(&s, buf, 0); }},
        {"fgets size -1", [&] { return SYS_SocketFGets(&s, buf, -1); }},
        {"fgets size 1", [&] { return SYS_SocketFGets(&s, buf + 1, 1); }},
        {"fgets null", [&] { return SYS_SocketFGets(nullptr, buf, 4); }},
        {"connect callback null", [&] { return SYS_SocketSetConnectCB(&s, nullptr); }},
        {"error callback without record",
         [] { return SYS_SocketErrorCB(nullptr, [](SYS_Socket_t *, const char *) {}); }},
    };
    for (const Case &c : cases) {
        // The last error is cleared first, so the code seen belongs to this call alone.
        errClear();
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(errGetLastError(), SYS_ERR_ARG) << c.what;
    }
    EXPECT_EQ(out, nullptr);
    // Size 1 leaves an empty string; size 0 writes nothing.
    EXPECT_EQ(std::string(buf, 4), std::string("x\0xx", 4));
    EXPECT_NE(Log().find("SYS_SocketSend : wrong parameter.\n"), std::string::npos);
    // The arguments checked before the record was touched.
    EXPECT_STREQ(s.host, LOOPBACK);
    SYS_SocketClose(&s);
}

static int lookup_answer;
static int FakeLookup(const char *, in_addr *)
{
    return lookup_answer;
}

TEST_F(Socket, LookupFailures)
{
    struct Case {
        int answer, new_code;
    };
    const Case cases[] = {
        {EAI_NONAME, SYS_ERR_SOCK_NOHOST}, {EAI_AGAIN, SYS_ERR_SOCK_LOOKUP}, {EAI_FAIL, SYS_ERR_SOCK_LOOKUP}};
    // The fake lookup replaces name resolution. Its EAI answer decides the code: EAI_NONAME gives
    // SYS_ERR_SOCK_NOHOST, while EAI_AGAIN and EAI_FAIL give SYS_ERR_SOCK_LOOKUP.
    SYS_SocketSetLookup(FakeLookup);
    for (const Case &c : cases) {
        lookup_answer = c.answer;
        SYS_Socket_t s;
        EXPECT_EQ(SYS_SocketNew(&s, "nowhere", 80), -1);
        EXPECT_EQ(errGetLastError(), c.new_code) << c.answer;
        // A failed New still fills the record: not connected, id -1, and a copy of the host, which
        // the test must free itself.
        EXPECT_EQ(s.connected, 0);
        EXPECT_EQ(s.id, -1);
        EXPECT_STREQ(s.host, "nowhere");
        // Without an address nothing may connect or listen (an empty address means "any").
        EXPECT_EQ(SYS_SocketListen(&s), -1);
        EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
        EXPECT_EQ(SYS_SocketConnect(&s), -1);
        EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
        EXPECT_EQ(s.id, -1);
        SYS_MemFree(&s.host);
        // Resolve reports its own code, SYS_ERR_SOCK_RESOLVE, whatever the lookup answered.
        EXPECT_EQ(SYS_SocketResolve("nowhere"), nullptr);
        EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_RESOLVE) << c.answer;
    }
    // A null lookup restores real resolution for the tests that follow.
    SYS_SocketSetLookup(nullptr);
}

TEST_F(Socket, ResolveGivesTheDottedAddress)
{
    char *a = SYS_SocketResolve(LOOPBACK);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, LOOPBACK);
    SYS_MemFree(&a);
    EXPECT_NE(Log().find("resolve '127.0.0.1' to '127.0.0.1'\n"), std::string::npos);
}

static std::atomic<int> connecting_calls, connect_calls, disconnect_calls, last_reason;
static std::string error_text;

static void install_callbacks(SYS_Socket_t *s)
{
    // The callbacks are captureless lambdas, so they can reach only this file-scope state, which
    // is reset here before each use.
    connecting_calls = connect_calls = disconnect_calls = 0;
    last_reason = -1;
    error_text.clear();
    EXPECT_EQ(SYS_SocketSetConnectingCB(s, [](SYS_Socket_t *) { connecting_calls++; }), 0);
    EXPECT_EQ(SYS_SocketSetConnectCB(s, [](SYS_Socket_t *) { connect_calls++; }), 0);
    EXPECT_EQ(SYS_SocketDisconnectCB(s,
                                     [](SYS_Socket_t *, int r) {
                                         disconnect_calls++;
                                         last_reason = r;
                                     }),
              0);
    EXPECT_EQ(SYS_SocketErrorCB(s, [](SYS_Socket_t *, const char *t) { error_text = t; }), 0);
}

// Connect, send, read a line back, close: the server runs on its own thread (joined on every way out).
TEST_F(Socket, RoundTripWithAServerThread)
{
    Server server;
    std::string got;
    // Server side on its own thread. The first event is the new connection, the second is the
    // client's line on it, and the third is the client's close: Read returns 0 and the record is
    // closed. All three records are separate allocations and are freed at the end.
    std::jthread t([&] {
        SYS_Socket_t *fresh = AcceptEvent(&server.s);
        SYS_Socket_t *data = AcceptEvent(&server.s);
        char line[64];
        if (data && SYS_SocketFGets(data, line, sizeof line) == 0) {
            got = line;
            SYS_SocketSend(data, "pong\n", 5);
        }
        SYS_Socket_t *bye = AcceptEvent(&server.s);  // the client's close
        if (bye && SYS_SocketRead(bye, line, sizeof line) == 0)
            SYS_SocketClose(bye);
        Release(&bye);
        Release(&data);
        Release(&fresh);
    });

    SYS_Socket_t c;
    ASSERT_EQ(SYS_SocketNew(&c, LOOPBACK, server.s.port), 0);
    install_callbacks(&c);
    // Connect runs the connecting and then the connect callback, each exactly once.
    ASSERT_EQ(SYS_SocketConnect(&c), 0);
    Guard(c.id);
    EXPECT_EQ(connecting_calls, 1);
    EXPECT_EQ(connect_calls, 1);
    EXPECT_EQ(c.connected, 1);
    EXPECT_EQ(SYS_SocketSend(&c, "ping\n", 5), 0);
    char reply[16];
    EXPECT_EQ(SYS_SocketFGets(&c, reply, sizeof reply), 0);
    EXPECT_STREQ(reply, "pong\n");
    // Close runs the disconnect callback with reason 0 and resets id, connected and host on the
    // record.
    SYS_SocketClose(&c);
    EXPECT_EQ(errGetLastError(), 0);
    t.join();

    EXPECT_EQ(got, "ping\n");
    EXPECT_EQ(disconnect_calls, 1);
    EXPECT_EQ(last_reason, 0);
    EXPECT_EQ(c.connected, 0);
    EXPECT_EQ(c.id, -1);
    EXPECT_EQ(c.host, nullptr);
    EXPECT_EQ(server.s.fd_active.count, 1);  // the closed connection is no longer watched
    std::string log = Log();
    for (const char *line : {"[netzwerk]", "new socket: 127.0.0.1:", "connect: 127.0.0.1:",
                             "incoming connection from 127.0.0.1:", "close: 127.0.0.1:"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Socket, AcceptHandsBackNewConnectionsAndData)
{
    Server server;
    Client a(server.s.port), b(server.s.port);
    // Each connect yields its own record. fd_active keeps the listening socket at index 0 and the
    // connections in accept order after it.
    SYS_Socket_t *ca = AcceptEvent(&server.s);
    SYS_Socket_t *cb = AcceptEvent(&server.s);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    for (SYS_Socket_t *c : {ca, cb}) {
        EXPECT_EQ(c->new_conn, 1);
        EXPECT_EQ(c->connected, 1);
        EXPECT_EQ(c->parent, &server.s);
        EXPECT_STREQ(c->host, LOOPBACK);
        EXPECT_NE(c->host, server.s.host);  // its own string
    }
    ASSERT_EQ(server.s.fd_active.count, 3);
    EXPECT_EQ(server.s.fd_active.fd[1], ca->id);
    EXPECT_EQ(server.s.fd_active.fd[2], cb->id);

    // Data from the second client comes back as a record of its connection.
    ASSERT_EQ(SYS_SocketSend(&b.s, "x", 1), 0);
    // A data event yields a fresh record with new_conn 0 and the connection's id. Its port is the
    // peer's port, here the client's local port.
    SYS_Socket_t *ev = AcceptEvent(&server.s);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->new_conn, 0);
    EXPECT_EQ(ev->id, cb->id);
    sockaddr_in local;
    socklen_t len = sizeof local;
    getsockname(b.s.id, (sockaddr *)&local, &len);
    EXPECT_EQ(ev->port, ntohs(local.sin_port));
    char c;
    EXPECT_EQ(SYS_SocketRead(ev, &c, 1), 1);
    Release(&ev);

    // Clearing the first connection moves the later member down.
    EXPECT_EQ(SYS_SocketClear(ca), 0);
    ASSERT_EQ(server.s.fd_active.count, 2);
    EXPECT_EQ(server.s.fd_active.fd[0], server.s.id);
    EXPECT_EQ(server.s.fd_active.fd[1], cb->id);
    SYS_SocketClose(ca);
    SYS_SocketClose(cb);
    EXPECT_EQ(server.s.fd_active.count, 1);
    Release(&ca);
    Release(&cb);
}

// The polling form never waits: nothing ready is a plain 0 with no record, and after a wait every
// readable connection is listed, not only the one handed back.
TEST_F(Socket, AcceptPollLooksWithoutWaiting)
{
    Server server;
    // ev is preset to a non-null dummy, so the check shows that a poll with nothing ready writes
    // null.
    SYS_Socket_t *ev = reinterpret_cast<SYS_Socket_t *>(&server);  // must be cleared
    EXPECT_EQ(SYS_SocketAcceptPoll(&server.s, &ev, 0), 0);
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(errGetLastError(), 0);
    EXPECT_EQ(SYS_SocketAcceptPoll(nullptr, &ev, 0), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);

    Client a(server.s.port), b(server.s.port);
    SYS_Socket_t *ca = nullptr, *cb = nullptr;
    // With a time limit the poll waits for each connection in turn.
    ASSERT_EQ(SYS_SocketAcceptPoll(&server.s, &ca, GUARD_MS), 0);
    ASSERT_EQ(SYS_SocketAcceptPoll(&server.s, &cb, GUARD_MS), 0);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(ca->new_conn + cb->new_conn, 2);
    EXPECT_EQ(SYS_SocketAcceptPoll(&server.s, &ev, 0), 0);
    EXPECT_EQ(ev, nullptr) << "nothing more has come";

    ASSERT_EQ(SYS_SocketSend(&a.s, "a", 1), 0);
    ASSERT_EQ(SYS_SocketSend(&b.s, "b", 1), 0);
    ASSERT_TRUE(Pending(&server.s));
    // The bytes may arrive at different moments. Each poll hands back one event but fills fd_read
    // with every readable connection. The bytes stay unread, so both sockets remain readable until
    // both are listed.
    for (int i = 0; i < 100; i++) {  // both bytes have arrived once both sockets are listed
        ASSERT_EQ(SYS_SocketAcceptPoll(&server.s, &ev, GUARD_MS), 0);
        ASSERT_NE(ev, nullptr);
        EXPECT_EQ(ev->new_conn, 0);
        const bool both = server.s.fd_read.count == 2;
        Release(&ev);
        if (both)
            break;
    }
    ASSERT_EQ(server.s.fd_read.count, 2);
    EXPECT_NE(server.s.fd_read.fd[0], server.s.fd_read.fd[1]);
    for (SYS_Socket_t *c : {ca, cb})
        EXPECT_TRUE(server.s.fd_read.fd[0] == c->id || server.s.fd_read.fd[1] == c->id);
    SYS_SocketClose(ca);
    SYS_SocketClose(cb);
    Release(&ca);
    Release(&cb);
}

// A peer that reads nothing fills its buffers: the non-waiting send then takes 0 bytes instead of
// blocking, and a closed peer is an error as for the waiting send.
TEST_F(Socket, SendSomeNeverWaits)
{
    Pair p;
    ASSERT_NE(p.conn, nullptr);
    // A length of 0 is refused before anything is sent.
    EXPECT_EQ(SYS_SocketSendSome(p.conn, "", 0), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    std::vector<char> block(65536, 'y');
    long total = 0;
    int n = 0;
    // The client never reads, so 64 KiB blocks fill both sides' buffers until a call takes 0
    // bytes. The loop limit keeps a failing test finite.
    for (int i = 0; i < 100000; i++) {
        n = SYS_SocketSendSome(p.conn, block.data(), (int)block.size());
        if (n <= 0)
            break;
        total += n;
    }
    EXPECT_EQ(n, 0) << "a full peer takes nothing";
    EXPECT_GT(total, 0);
    SYS_SocketClose(&p.client.s);
    int r = 0;
    // After the client closes, the failure may only show on a later send, so the loop retries up
    // to 1000 times until -1.
    for (int i = 0; i < 1000 && r >= 0; i++)
        r = SYS_SocketSendSome(p.conn, block.data(), (int)block.size());
    EXPECT_EQ(r, -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_SEND);
    // A zeroed record is not connected, so the send fails with SYS_ERR_SOCK_SEND.
    SYS_Socket_t idle{};
    EXPECT_EQ(SYS_SocketSendSome(&idle, "x", 1), -1) << "not connected";
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_SEND);
}

TEST_F(Socket, FailedConnectLeavesNoSocket)
{
    int port;
    {
        // The server closes at the end of this block, leaving a port nobody listens on, so the
        // connect below is refused.
        Server gone;
        port = gone.s.port;
    }
    int fds = OpenDescriptors();
    SYS_Socket_t c;
    ASSERT_EQ(SYS_SocketNew(&c, LOOPBACK, port), 0);
    install_callbacks(&c);
    EXPECT_EQ(SYS_SocketConnect(&c), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_CONNECT);
    EXPECT_EQ(SYS_SocketGetError(), ECONNREFUSED);
    // The error callback receives the text; the connect callback never runs.
    EXPECT_EQ(error_text.rfind("connect error: ", 0), 0u) << error_text;
    EXPECT_EQ(connect_calls, 0);
    EXPECT_EQ(c.connected, 0);
    EXPECT_EQ(c.id, -1);
    // The descriptor count matches the one taken before connect, so the failed attempt closed its
    // socket.
    EXPECT_EQ(OpenDescriptors(), fds);
    // A retry on the same record leaks nothing either.
    EXPECT_EQ(SYS_SocketConnect(&c), -1);
    EXPECT_EQ(OpenDescriptors(), fds);
    SYS_SocketClose(&c);

    // A successful connect resets the system error number.
    Server live;
    // ok connects successfully, so this is where the system error number must be reset.
    Client ok(live.s.port);
    EXPECT_EQ(SYS_SocketGetError(), 0);
}

TEST_F(Socket, CloseTouchesOnlyItsOwnSocket)
{
    // Never connected: nothing to close, error 10, and standard input is not touched.
    int stdin_flags = fcntl(0, F_GETFD);
    SYS_Socket_t fresh;
    ASSERT_EQ(SYS_SocketNew(&fresh, LOOPBACK, 1), 0);
    SYS_SocketClose(&fresh);
    // The host string is freed even when there was nothing to close.
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(fresh.host, nullptr);
    EXPECT_EQ(fcntl(0, F_GETFD), stdin_flags);

    // Closed twice: the second close must not hit whatever took the old number.
    Server server;
    SYS_Socket_t c;
    ASSERT_EQ(SYS_SocketNew(&c, LOOPBACK, server.s.port), 0);
    ASSERT_EQ(SYS_SocketConnect(&c), 0);
    // old keeps the closed descriptor number. dup2 reuses it for the pipe's read end, so a second
    // close that used the stale number would break the pipe.
    int old = c.id;
    SYS_SocketClose(&c);
    EXPECT_EQ(c.id, -1);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(dup2(p[0], old), old);  // the old number now belongs to someone else
    SYS_SocketClose(&c);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    // The reused number must still be open after the second close.
    EXPECT_NE(fcntl(old, F_GETFD), -1);
    for (int fd : {old, p[0], p[1]})
        close(fd);
}

TEST_F(Socket, LinesAreBoundedByTheBuffer)
{
    Pair pair;
    ASSERT_NE(pair.conn, nullptr);
    // 13 bytes in all; the cases consume them in order.
    const char *text = "abcdef\nxy\nz\n\n";
    ASSERT_EQ(SYS_SocketSend(&pair.client.s, text, (int)strlen(text)), 0);
    struct Case {
        int size;
        const char *line;
        int code;
    };
    const Case cases[] = {
        {5, "abcd", SYS_ERR_SOCK_LINE},  // size - 1 bytes without a line feed
        {16, "ef\n", 0},                 // the rest of the line is still there
        {3, "xy", SYS_ERR_SOCK_LINE},    // the line feed itself would not fit
        {2, "\n", 0},
        {2, "z", SYS_ERR_SOCK_LINE},
        {2, "\n", 0},
        {2, "\n", 0},
    };
    for (const Case &c : cases) {
        char buf[32];
        // The buffer is filled with '#', so any byte written at or past index size shows up at
        // buf[c.size].
        memset(buf, '#', sizeof buf);
        int r = SYS_SocketFGets(pair.conn, buf, c.size);
        EXPECT_EQ(r, c.code ? -1 : 0) << c.line;
        EXPECT_EQ(errGetLastError(), c.code) << c.line;
        EXPECT_STREQ(buf, c.line);
        EXPECT_EQ(buf[c.size], '#') << "written past the buffer";
    }
}

TEST_F(Socket, PeerCloseEndsALine)
{
    Pair pair;
    ASSERT_NE(pair.conn, nullptr);
    ASSERT_EQ(SYS_SocketSend(&pair.client.s, "ab", 2), 0);
    SYS_SocketClose(&pair.client.s);
    char buf[16];
    // The peer closed mid-line: the call fails with SYS_ERR_SOCK_CLOSED. The next call gives an
    // empty string with the same code, and Read gives 0 at end of stream.
    EXPECT_EQ(SYS_SocketFGets(pair.conn, buf, sizeof buf), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_CLOSED);
    EXPECT_STREQ(buf, "ab");  // the partial line stays
    EXPECT_EQ(SYS_SocketFGets(pair.conn, buf, sizeof buf), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_CLOSED);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(SYS_SocketRead(pair.conn, buf, sizeof buf), 0);
}

TEST_F(Socket, SendToAClosedPeerFailsWithoutASignal)
{
    Server server;
    // The server thread reads at most 1000 bytes and then closes the connection while data is
    // still unread.
    std::jthread t([&] {
        SYS_Socket_t *fresh = AcceptEvent(&server.s);
        SYS_Socket_t *data = AcceptEvent(&server.s);
        char buf[1000];
        if (data)
            SYS_SocketRead(data, buf, sizeof buf);
        if (fresh)
            SYS_SocketClose(fresh);  // with unread data: the peer is reset
        Release(&data);
        Release(&fresh);
    });
    Client c(server.s.port);
    // 32 MiB cannot fit in the socket buffers, so the send is still running when the reset arrives
    // and must fail with -1 rather than stop the process.
    std::vector<char> big(32 << 20, 'x');  // more than the socket buffers hold
    EXPECT_EQ(SYS_SocketSend(&c.s, big.data(), (int)big.size()), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_SEND);
    t.join();
    EXPECT_EQ(SYS_SocketSend(&c.s, "again", 5), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_SEND);
    std::string log = Log();
    EXPECT_NE(log.find("SYS_SocketSend : sending error : "), std::string::npos);
    // This text is the EAGAIN message a send would log after Guard's timeout, so its absence shows
    // the failure came from the reset.
    EXPECT_EQ(log.find("Resource temporarily unavailable"), std::string::npos) << "the guard timed out instead";
}

TEST_F(Socket, PortInUse)
{
    Server first;
    int fds = OpenDescriptors();
    SYS_Socket_t second;
    // The second record asks for a port already in use. Listen fails with SYS_ERR_SOCK_BIND and no
    // descriptor is left open.
    ASSERT_EQ(SYS_SocketNew(&second, LOOPBACK, first.s.port), 0);
    EXPECT_EQ(SYS_SocketListen(&second), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_BIND);
    EXPECT_EQ(second.id, -1);
    EXPECT_EQ(OpenDescriptors(), fds);
    EXPECT_NE(Log().find("unable to bind to socket ("), std::string::npos);
    SYS_SocketClose(&second);
}

TEST_F(Socket, AFullSetRefusesTheNextConnection)
{
    Server server;
    std::vector<Client *> clients;
    std::vector<SYS_Socket_t *> conns;
    // The listening socket takes one place, so SETSIZE - 1 connections fill fd_active. The clients
    // live on the heap so they stay connected until the end.
    for (int i = 1; i < SYS_SOCKET_SETSIZE; i++) {
        clients.push_back(new Client(server.s.port));
        conns.push_back(AcceptEvent(&server.s));
        ASSERT_NE(conns.back(), nullptr) << i;
    }
    ASSERT_EQ(server.s.fd_active.count, SYS_SOCKET_SETSIZE);

    Client extra(server.s.port);
    // The block count is taken before the refused accept, which must free the record it allocated.
    // c starts non-null, so the check also shows it is cleared.
    int blocks = SYS_MemBlocks();
    SYS_Socket_t *c = &server.s;
    ASSERT_TRUE(Pending(&server.s));
    EXPECT_EQ(SYS_SocketAccept(&server.s, &c), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_ACCEPT);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(SYS_MemBlocks(), blocks);  // the new record went back
    EXPECT_EQ(server.s.fd_active.count, SYS_SOCKET_SETSIZE);
    char buf[8];
    // The refused connection is closed by the server, so the client sees SYS_ERR_SOCK_CLOSED
    // instead of waiting for the guard.
    EXPECT_EQ(SYS_SocketFGets(&extra.s, buf, sizeof buf), -1);  // closed by the server, not left hanging
    EXPECT_EQ(errGetLastError(), SYS_ERR_SOCK_CLOSED);

    // A freed place takes the next connection.
    SYS_SocketClose(conns[0]);
    Client next(server.s.port);
    SYS_Socket_t *taken = AcceptEvent(&server.s);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->new_conn, 1);
    SYS_SocketClose(taken);
    Release(&taken);
    for (SYS_Socket_t *&k : conns) {
        SYS_SocketClose(k);
        Release(&k);
    }
    for (Client *k : clients)
        delete k;
}

// One accept loop answers every line and closes clients that leave, until want clients have left.
static int EchoLoop(SYS_Socket_t *server, int want)
{
    int served = 0;
    // Events are capped at ten per client. Each client needs about three: connect, line and close.
    // A null from AcceptEvent means the guard time passed and ends the loop. A client counts as
    // served when its FGets fails because it has left.
    for (int events = 0; events < 10 * want && served < want; events++) {
        SYS_Socket_t *ev = AcceptEvent(server);
        if (!ev)
            break;
        if (!ev->new_conn) {
            char line[64];
            if (SYS_SocketFGets(ev, line, sizeof line) == 0) {
                SYS_SocketSend(ev, line, (int)strlen(line));
            } else {
                SYS_SocketClose(ev);
                served++;
            }
        }
        Release(&ev);
    }
    return served;
}

TEST_F(Socket, OneLoopServesAHundredClients)
{
    // Every socket of this test gets a number above 64.
    std::vector<int> filler;
    // open returns the lowest free descriptor. 70 open descriptors therefore push every socket
    // number in this test higher, so the server's watched set must handle numbers beyond 64.
    for (int i = 0; i < 70; i++)
        filler.push_back(open("/dev/null", O_RDONLY));

    Server server;
    ASSERT_GT(server.s.id, 64);
    enum { THREADS = 4, EACH = 25 };
    int served = 0;
    // served is read only after loop.join(), so the thread's write is complete by then.
    std::jthread loop([&] { served = EchoLoop(&server.s, THREADS * EACH); });
    std::atomic<int> answered{0};
    std::vector<std::jthread> clients;
    for (int t = 0; t < THREADS; t++)
        clients.emplace_back([&, t] {
            for (int i = 0; i < EACH; i++) {
                Client c(server.s.port);
                // Each line carries a unique number from 0 to 99. The echo must match it exactly.
                std::string line = "client " + std::to_string(t * EACH + i) + "\n";
                char back[64] = "";
                if (SYS_SocketSend(&c.s, line.data(), (int)line.size()) != 0 ||
                    SYS_SocketFGets(&c.s, back, sizeof back) != 0 || line != back)
                    break;  // one wait for the guard is enough
                answered++;
            }
        });
    for (std::jthread &c : clients)
        c.join();
    loop.join();
    EXPECT_EQ(answered, THREADS * EACH);
    EXPECT_EQ(served, THREADS * EACH);
    for (int fd : filler)
        close(fd);
}

TEST_F(Socket, FunctionTableHasTheSocketCalls)
{
    const std::pair<const char *, void *> rows[] = {
        {"SYS_SocketResolve", reinterpret_cast<void *>(&SYS_SocketResolve)},
        {"SYS_SocketNew", reinterpret_cast<void *>(&SYS_SocketNew)},
        {"SYS_SocketConnect", reinterpret_cast<void *>(&SYS_SocketConnect)},
        {"SYS_SocketListen", reinterpret_cast<void *>(&SYS_SocketListen)},
        {"SYS_SocketAccept", reinterpret_cast<void *>(&SYS_SocketAccept)},
        {"SYS_SocketClear", reinterpret_cast<void *>(&SYS_SocketClear)},
        {"SYS_SocketClose", reinterpret_cast<void *>(&SYS_SocketClose)},
        {"SYS_SocketSend", reinterpret_cast<void *>(&SYS_SocketSend)},
        {"SYS_SocketRead", reinterpret_cast<void *>(&SYS_SocketRead)},
        {"SYS_SocketFGets", reinterpret_cast<void *>(&SYS_SocketFGets)},
    };
    // GetProc must return the same address as calling the function directly, for every name in the
    // table.
    for (const auto &[name, fn] : rows)
        EXPECT_EQ(GetProc(name), fn) << name;
}
