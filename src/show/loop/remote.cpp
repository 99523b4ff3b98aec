/*
 * Implements a line-based text control protocol: commands are split into words and run against the
 * transport, each client has input and output buffers, and a non-blocking TCP server is polled
 * once per frame. Received bytes go into REMOTE_CONN.in, REMOTE_Process cuts them into lines and
 * appends answers to out, and flush sends what the socket accepts. A snapshot command parks its
 * path in the connection and holds that client's later lines until REMOTE_Snapshots, called after
 * the frame is drawn, writes the picture and answers. All server state lives in the single Server
 * R.
 */
#include "show/loop/remote.h"

#include "show/core/clock.h"
#include "show/loop/transport.h"

#include "base/log.h"
#include "base/mem.h"
#include "base/socket.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>

// ---- commands

namespace {

// Four words hold the longest command, "row PATTERN ROW". A fifth word makes split report
// MAX_WORDS + 1, and the command then gets its usage answer.
enum { MAX_WORDS = 4 };

// Splits LINE (changed in place) at blanks; returns the number of words, MAX_WORDS + 1 when more.
int split(char *line, char *words[MAX_WORDS])
{
    int n = 0;
    for (char *p = line; *p;) {
        // Each blank is overwritten with 0, which ends the word before it. For example, "seek
        // 500" gives "seek" and "500".
        while (*p == ' ' || *p == '\t')
            *p++ = 0;
        if (!*p)
            break;
        // The check comes before the store, so `words` is never written past MAX_WORDS.
        if (n == MAX_WORDS)
            return MAX_WORDS + 1;
        words[n++] = p;
        while (*p && *p != ' ' && *p != '\t')
            p++;
    }
    return n;
}

// A decimal integer that is the whole word.
bool number(const char *word, int *out)
{
    if (!*word)
        return false;
    char *end;
    errno = 0;
    long v = std::strtol(word, &end, 10);
    // A sign is accepted, but any trailing text such as "12ms" is not. The INT_MIN/INT_MAX test
    // matters where long is wider than int.
    if (*end || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *out = (int)v;
    return true;
}

size_t say(char *answer, const char *text)
{
    return (size_t)std::snprintf(answer, REMOTE_ANSWER_MAX, "%s\n", text);
}

size_t status(char *answer)
{
    const int t = TRANSPORT_Now();
    // The answer is shaped as "status MS PATTERN ROW playing|paused FRAMES", with " loop FIRST
    // LAST" appended while a loop is set.
    int n = std::snprintf(answer, REMOTE_ANSWER_MAX, "status %d %d %d %s %ld", t, SHOW_PatternOf(t), SHOW_RowOf(t),
                          TRANSPORT_Paused() ? "paused" : "playing", TRANSPORT_Frames());
    int first, last;
    if (TRANSPORT_LoopRange(&first, &last))
        n += std::snprintf(answer + n, REMOTE_ANSWER_MAX - n, " loop %d %d", first, last);
    n += std::snprintf(answer + n, REMOTE_ANSWER_MAX - n, "\n");
    return (size_t)n;
}

struct Command {
    const char *name;
    int args;           // words after the name
    const char *usage;  // the answer to a wrong number of words or a word that is no number
};

// Names are matched without regard to case, and the number of argument words must be exact. "loop
// off" is handled before this table because "off" is not a number.
const Command COMMANDS[] = {
    {"play", 0, "error usage: play"},
    {"pause", 0, "error usage: pause"},
    {"seek", 1, "error usage: seek MS"},
    {"row", 2, "error usage: row PATTERN ROW"},
    {"loop", 2, "error usage: loop FIRST LAST | loop off"},
    {"status", 0, "error usage: status"},
    {"quit", 0, "error usage: quit"},
};

// Runs command C with its words; the answer for a good command, or for one out of the show's range.
size_t run(const Command &c, char *const *words, int *quit, char *answer)
{
    // Every number is checked before anything is done, so a bad word never touches the transport.
    int a = 0, b = 0;
    if (c.args >= 1 && !number(words[1], &a))
        return say(answer, c.usage);
    if (c.args >= 2 && !number(words[2], &b))
        return say(answer, c.usage);
    const char *name = c.name;
    if (!std::strcmp(name, "play")) {
        TRANSPORT_SetPaused(false);
    } else if (!std::strcmp(name, "pause")) {
        TRANSPORT_SetPaused(true);
    } else if (!std::strcmp(name, "seek")) {
        // Valid times are 0 <= MS < MUSICLENGTH, the same end at which the frame loop stops.
        if (a < 0 || a >= MUSICLENGTH)
            return say(answer, "error out of range");
        TRANSPORT_Seek(a);
    } else if (!std::strcmp(name, "row")) {
        const int t = SHOW_RowStart(a, b);
        // SHOW_RowStart gives a negative time for a pattern or row outside the show.
        if (t < 0)
            return say(answer, "error out of range");
        TRANSPORT_Seek(t);
    } else if (!std::strcmp(name, "loop")) {
        // A negative FIRST is refused here; TRANSPORT_Loop judges the rest.
        if (a < 0 || !TRANSPORT_Loop(a, b))
            return say(answer, "error out of range");
    } else if (!std::strcmp(name, "status")) {
        return status(answer);
    } else if (!std::strcmp(name, "quit")) {
        // A null `quit` makes "quit" a plain "ok".
        if (quit)
            *quit = -1;
    }
    return say(answer, "ok");
}

// When this is empty, each snapshot uses the working directory at the time it runs.
std::string start_dir;

// The folder relative snapshot files are taken from.
const char *base_dir(void)
{
    static char cwd[REMOTE_PATH_MAX];
    if (!start_dir.empty())
        return start_dir.c_str();
    // If getcwd fails, relative snapshot paths fall back to ".".
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

bool png_name(const char *file)
{
    const size_t n = std::strlen(file);
    // At least one character must come before the extension, matched without case. A bare ".png"
    // is rejected.
    return n > 4 && !strcasecmp(file + n - 4, ".png");
}

// "snapshot FILE.png": the resolved file into PENDING, answered when the frame is drawn.
size_t snapshot(char *const *words, int n, char *answer, char *pending)
{
    // The usage is checked before whether a window exists, so a malformed request gets the usage
    // answer either way.
    if (n != 2 || !png_name(words[1]))
        return say(answer, "error usage: snapshot FILE.png");
    if (!pending)
        return say(answer, "error no window here");
    const char *file = words[1];
    // Leading "./" pieces are stripped. For example, "././a.png" with a base folder "/work"
    // becomes "/work/a.png".
    while (file[0] == '.' && file[1] == '/')
        file += 2;
    const int len = file[0] == '/' ? std::snprintf(pending, REMOTE_PATH_MAX, "%s", file)
                                   : std::snprintf(pending, REMOTE_PATH_MAX, "%s/%s", base_dir(), file);
    if (len < 0 || len >= REMOTE_PATH_MAX) {
        pending[0] = 0;
        return say(answer, "error path too long");
    }
    // An answer length of 0 defers the reply. The non-empty `pending` holds further lines until
    // the snapshot is taken.
    return 0;
}

}  // namespace

void REMOTE_SetStartDir(const char *dir)
{
    start_dir = dir ? dir : "";
}

size_t REMOTE_Command(const char *line, char *answer, int *quit, char *pending)
{
    char copy[REMOTE_LINE_MAX + 1];
    // The copy is cut at REMOTE_LINE_MAX characters. REMOTE_Process never passes a longer line.
    std::snprintf(copy, sizeof copy, "%s", line);
    char *words[MAX_WORDS];
    const int n = split(copy, words);
    // A blank line gets no answer at all.
    if (n == 0)
        return 0;
    if (n == 2 && !strcasecmp(words[0], "loop") && !strcasecmp(words[1], "off")) {
        TRANSPORT_Loop(-1, -1);
        return say(answer, "ok");
    }
    if (!strcasecmp(words[0], "snapshot"))
        return snapshot(words, n, answer, pending);
    for (const Command &c : COMMANDS) {
        if (strcasecmp(words[0], c.name) != 0)
            continue;
        if (n != c.args + 1)
            return say(answer, c.usage);
        return run(c, words, quit, answer);
    }
    return say(answer, "error unknown command");
}

// ---- one client's buffers

void REMOTE_ConnReset(REMOTE_CONN *c)
{
    c->in_len = 0;
    c->skipping = false;
    c->out_len = 0;
    c->snapshot[0] = 0;
}

static void answer_with(REMOTE_CONN *c, const char *text, size_t n)
{
    // This does no bounds check. REMOTE_Process runs a line only while a whole REMOTE_ANSWER_MAX
    // still fits in `out`.
    std::memcpy(c->out + c->out_len, text, n);
    c->out_len += n;
}

void REMOTE_Process(REMOTE_CONN *c, int *quit)
{
    size_t pos = 0;
    // Processing stops when the input is used up, a snapshot is pending, or `out` lacks room for
    // one more answer. Unread input stays for the next call from flush or REMOTE_Snapshot.
    while (pos < c->in_len && !c->snapshot[0] && c->out_len + REMOTE_ANSWER_MAX <= REMOTE_OUT_MAX) {
        char *start = c->in + pos;
        const size_t left = c->in_len - pos;
        char *lf = (char *)std::memchr(start, '\n', left);
        // After an over-long line, bytes are thrown away up to and including the next newline.
        if (c->skipping) {
            pos = lf ? (size_t)(lf - c->in) + 1 : c->in_len;
            c->skipping = !lf;
            continue;
        }
        if (!lf) {
            // An unfinished line of up to REMOTE_LINE_MAX waits for more data. A longer one is
            // answered as too long, and the rest of that line is skipped.
            if (left <= REMOTE_LINE_MAX)
                break;  // a partial line waits for its end
            answer_with(c, "error line too long\n", 20);
            c->skipping = true;
            pos = c->in_len;
            continue;
        }
        size_t len = (size_t)(lf - start);
        pos += len + 1;
        // CRLF line ends are accepted; the length limit applies after the CR is dropped.
        if (len > 0 && start[len - 1] == '\r')
            len--;
        if (len > REMOTE_LINE_MAX) {
            answer_with(c, "error line too long\n", 20);
            continue;
        }
        char line[REMOTE_LINE_MAX + 1];
        std::memcpy(line, start, len);
        line[len] = 0;
        char answer[REMOTE_ANSWER_MAX];
        // Blank lines and snapshot requests add 0 bytes. A snapshot then stops the loop on its
        // next test.
        answer_with(c, answer, REMOTE_Command(line, answer, quit, c->snapshot));
    }
    // Consumed bytes are shifted out, so `in` always begins at the first unread line.
    std::memmove(c->in, c->in + pos, c->in_len - pos);
    c->in_len -= pos;
}

size_t REMOTE_Input(REMOTE_CONN *c, const char *data, size_t n, int *quit)
{
    // Bytes beyond the free room are not taken, and the return value tells the caller. For
    // example, with 10 bytes free and 30 offered, 10 are taken.
    const size_t room = REMOTE_IN_MAX - c->in_len;
    if (n > room)
        n = room;
    std::memcpy(c->in + c->in_len, data, n);
    c->in_len += n;
    REMOTE_Process(c, quit);
    return n;
}

void REMOTE_Sent(REMOTE_CONN *c, size_t n)
{
    if (n > c->out_len)
        n = c->out_len;
    std::memmove(c->out, c->out + n, c->out_len - n);
    c->out_len -= n;
}

// The room its line found in c->out is still free: no line has run since.
void REMOTE_Snapshot(REMOTE_CONN *c, REMOTE_WRITER write, void *ctx, int *quit)
{
    if (!c->snapshot[0])
        return;
    // `why` is kept 16 bytes short of the answer to leave room for "error " and the newline.
    char why[REMOTE_ANSWER_MAX - 16];
    why[0] = 0;
    char answer[REMOTE_ANSWER_MAX];
    int n;
    if (write(c->snapshot, why, sizeof why, ctx) == 0)
        n = std::snprintf(answer, sizeof answer, "ok %s\n", c->snapshot);
    else
        n = std::snprintf(answer, sizeof answer, "error %s\n", why[0] ? why : "cannot write the picture");
    // The path is cleared before processing resumes, so the lines held back behind the snapshot
    // can now run.
    c->snapshot[0] = 0;
    answer_with(c, answer, (size_t)n);
    REMOTE_Process(c, quit);
}

// ---- the server

namespace {

struct Client {
    SYS_Socket_t *rec;  // the record handed back for the new connection
    REMOTE_CONN conn;
};

struct Server {
    bool open = false;
    SYS_Socket_t listener{};
    // `count` tracks the number of occupied slots; take and drop keep it in step.
    std::unique_ptr<Client> clients[REMOTE_MAX_CLIENTS];
    int count = 0;
    int *quit = nullptr;
};
Server R;

// An accepted record that is not kept: its host string and itself, the socket stays open.
void release_record(SYS_Socket_t *rec)
{
    SYS_MemFree(&rec->host);
    SYS_MemFree(&rec);
}

void close_record(SYS_Socket_t *rec)
{
    SYS_SocketClose(rec);
    SYS_MemFree(&rec);
}

void drop(int i, const char *why)
{
    Client *c = R.clients[i].get();
    SYS_DbgPrintfEx(2, "[remote] client %s:%d %s\n", c->rec->host ? c->rec->host : "", c->rec->port, why);
    close_record(c->rec);
    R.clients[i].reset();
    R.count--;
}

void take(SYS_Socket_t *rec)
{
    // A new client takes the first free slot. When every slot is taken, it gets one try at the
    // refusal message and is closed.
    for (auto &slot : R.clients) {
        if (slot)
            continue;
        slot = std::make_unique<Client>();
        slot->rec = rec;
        REMOTE_ConnReset(&slot->conn);
        R.count++;
        SYS_DbgPrintfEx(2, "[remote] client %s:%d connected\n", rec->host ? rec->host : "", rec->port);
        return;
    }
    static const char full[] = "error too many clients\n";
    SYS_SocketSendSome(rec, full, (int)sizeof full - 1);
    SYS_DbgPrintfEx(2, "[remote] client %s:%d refused: too many clients\n", rec->host ? rec->host : "", rec->port);
    close_record(rec);
}

int find(int fd)
{
    // Clients are found by a linear search on the socket id.
    for (int i = 0; i < REMOTE_MAX_CLIENTS; i++)
        if (R.clients[i] && R.clients[i]->rec->id == fd)
            return i;
    return -1;
}

// One receive into the free part of the client's input (a readable socket does not wait), then its lines.
void serve(int i)
{
    Client *c = R.clients[i].get();
    REMOTE_CONN *k = &c->conn;
    // With `in` full nothing is read; the waiting bytes stay in the socket until processing frees
    // room.
    if (k->in_len < REMOTE_IN_MAX) {
        const int n = SYS_SocketRead(c->rec, k->in + k->in_len, (int)(REMOTE_IN_MAX - k->in_len));
        if (n <= 0) {
            // A read of 0 is an orderly close ("left"); a negative read is an error ("lost").
            drop(i, n == 0 ? "left" : "lost");
            return;
        }
        k->in_len += (size_t)n;
    }
    REMOTE_Process(k, R.quit);
}

// Sends what each client's socket takes now, then runs lines held back by a full answer buffer.
void flush(int i)
{
    REMOTE_CONN *k = &R.clients[i]->conn;
    if (k->out_len > 0) {
        // A partial send is allowed; REMOTE_Sent moves the unsent rest to the front.
        const int n = SYS_SocketSendSome(R.clients[i]->rec, k->out, (int)k->out_len);
        if (n < 0) {
            drop(i, "lost");
            return;
        }
        REMOTE_Sent(k, (size_t)n);
    }
    // Sending freed room in `out`, so lines held back for lack of answer room can run now.
    if (k->in_len > 0)
        REMOTE_Process(k, R.quit);
}

// The clients the last wait found readable; copied, as dropping a client changes the set.
void serve_readable(void)
{
    SYS_SocketSet_t ready = R.listener.fd_read;
    for (int j = 0; j < ready.count; j++) {
        // The listener's own id is in the set too and is not a client.
        if (ready.fd[j] == R.listener.id)
            continue;
        const int i = find(ready.fd[j]);
        if (i >= 0)
            serve(i);
    }
}

}  // namespace

int REMOTE_Open(const char *address, int port, int *quit)
{
    // Opening again first closes the running server and all its clients.
    REMOTE_Close();
    if (SYS_SocketNew(&R.listener, address, port) != 0 || SYS_SocketListen(&R.listener) != 0) {
        std::fprintf(stderr, "remote: cannot listen on %s:%d\n", address, port);
        SYS_DbgPrintfEx(3, "[remote] cannot listen on %s:%d\n", address, port);
        // On failure only the listener's host string is freed, and the server stays closed.
        SYS_MemFree(&R.listener.host);
        return -1;
    }
    R.open = true;
    R.quit = quit;
    std::printf("remote: listening on %s:%d\n", address, R.listener.port);
    std::fflush(stdout);
    SYS_DbgPrintfEx(2, "[remote] listening on %s:%d\n", address, R.listener.port);
    return 0;
}

int REMOTE_Port(void)
{
    // Reports 0 while no server is open.
    return R.open ? R.listener.port : 0;
}

int REMOTE_Clients(void)
{
    return R.count;
}

void REMOTE_Poll(void)
{
    if (!R.open)
        return;
    // New connections, a few per frame; the readable clients once.
    bool served = false;
    // Up to 8 new connections are taken per poll, and any other event ends the loop.
    // serve_readable runs once, after the first event, so each readable client is read at most
    // once per frame.
    for (int round = 0; round < 8; round++) {
        SYS_Socket_t *ev = nullptr;
        if (SYS_SocketAcceptPoll(&R.listener, &ev, 0) != 0 || !ev)
            break;
        const bool fresh = ev->new_conn;
        if (fresh)
            take(ev);
        else
            release_record(ev);
        if (!served)
            serve_readable();
        served = true;
        if (!fresh)
            break;
    }
    // Every client is flushed on each poll, even when no event came, so answers leave as soon as
    // the socket takes them.
    for (int i = 0; i < REMOTE_MAX_CLIENTS; i++)
        if (R.clients[i])
            flush(i);
}

bool REMOTE_SnapshotsWaiting(void)
{
    for (const auto &c : R.clients)
        if (c && c->conn.snapshot[0])
            return true;
    return false;
}

void REMOTE_Snapshots(REMOTE_WRITER write, void *ctx)
{
    for (int i = 0; i < REMOTE_MAX_CLIENTS; i++) {
        if (!R.clients[i] || !R.clients[i]->conn.snapshot[0])
            continue;
        // The flush sends the snapshot's answer this frame and lets the held-back lines run.
        REMOTE_Snapshot(&R.clients[i]->conn, write, ctx, R.quit);
        flush(i);
    }
}

void REMOTE_Close(void)
{
    if (!R.open)
        return;
    // Each drop lowers `count`; resetting it afterwards leaves it at 0 however many clients there
    // were.
    for (int i = 0; i < REMOTE_MAX_CLIENTS; i++)
        if (R.clients[i])
            drop(i, "closed");
    SYS_SocketClose(&R.listener);
    R.open = false;
    R.count = 0;
}
