/*
 * Implements IPv4 TCP sockets on POSIX calls for the framework's clients and small servers.
 * SYS_SocketNew resolves the host through a replaceable lookup into the record's address; connect
 * or listen then opens the socket. A listening record keeps its own socket and every accepted
 * connection in fd_active, and each accept waits on all of them at once. The accept hands back a
 * new record, either for a fresh connection or for one that has become readable, with parent
 * pointing at the listener so that clear and close can drop it from the watched set. Failures set
 * the framework's last error, are logged, and reach the optional callbacks; the last connect
 * failure is also kept in one global shared by all records.
 */
#include "base/socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/base.h"
#include "base/error.h"
#include "base/log.h"
#include "base/mem.h"

// System error number of the last failed connect. Atomic because clients on several threads share it.
static std::atomic<int> SYS_SocketError;

// TEXT_SIZE bounds every message and error-text buffer; BACKLOG is the queue length given to
// listen.
enum { TEXT_SIZE = 256, BACKLOG = 8 };

// Takes only the first result of an IPv4 stream lookup. It returns getaddrinfo's own code so that
// SYS_SocketNew can tell EAI_NONAME apart from other failures.
static int system_lookup(const char *name, in_addr *out)
{
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    int r = getaddrinfo(name, nullptr, &hints, &res);
    if (r != 0)
        return r;
    *out = ((const sockaddr_in *)res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return 0;
}

// Used by SYS_SocketNew and SYS_SocketResolve; tests swap it through SYS_SocketSetLookup.
static SYS_SocketLookupFn lookup = system_lookup;

void SYS_SocketSetLookup(SYS_SocketLookupFn fn)
{
    lookup = fn ? fn : system_lookup;
}

// The platform needs no library start or end.
void SYS_SocketInit(void)
{}

void SYS_SocketDone(void)
{}

// Callers print the returned pointer, never buf, because the text may live elsewhere.
static const char *err_text(int e, char *buf, size_t size)
{
    return strerror_r(e, buf, size);  // GNU form: returns the text, not always in buf
}

// ---- the watched sets

static int set_find(const SYS_SocketSet_t *s, int fd)
{
    // A linear search is enough, since a set holds at most SYS_SOCKET_SETSIZE (64) descriptors.
    for (int i = 0; i < s->count; i++)
        if (s->fd[i] == fd)
            return i;
    return -1;
}

// 0, or -1 when the set is full.
static int set_add(SYS_SocketSet_t *s, int fd)
{
    // Adding a member twice succeeds without growing the set.
    if (set_find(s, fd) >= 0)
        return 0;
    if (s->count >= SYS_SOCKET_SETSIZE)
        return -1;
    s->fd[s->count++] = fd;
    return 0;
}

static void set_remove(SYS_SocketSet_t *s, int fd)
{
    int i = set_find(s, fd);
    if (i < 0)
        return;
    // Shifts the later members down so that the order of addition is kept: with count 4 and index
    // 1 removed, the two members behind it move.
    memmove(&s->fd[i], &s->fd[i + 1], (size_t)(s->count - i - 1) * sizeof s->fd[0]);
    s->count--;
}

// ---- helpers

static void close_id(SYS_Socket_t *s)
{
    // Calling this again on a closed record does nothing. shutdown ends both directions of the
    // connection before close releases the descriptor.
    if (s->id < 0)
        return;
    shutdown(s->id, SHUT_RDWR);
    close(s->id);
    s->id = -1;
}

// Formats the text for the error callback and hands it over, when one is set.
static void report(SYS_Socket_t *s, const char *what, const char *text)
{
    // Without a callback the message is neither built nor logged.
    if (!s->SYS_SocketError)
        return;
    char msg[TEXT_SIZE];
    // The prefix and the system text together are cut to 255 characters.
    snprintf(msg, sizeof msg, "%s%s", what, text);
    SYS_DBG(2, "netzwerk", "%s\n", msg);
    s->SYS_SocketError(s, msg);
}

// Creates the record's stream socket; on failure logs, reports and sets 2001.
static int create_socket(SYS_Socket_t *s)
{
    // SOCK_CLOEXEC keeps the socket out of programs started through exec.
    s->id = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s->id >= 0)
        return 0;
    // errno is saved before formatting and logging can change it.
    int e = errno;
    char buf[TEXT_SIZE];
    const char *text = err_text(e, buf, sizeof buf);
    SYS_DBG(2, "netzwerk", "!!! socket creation error ( %d -> %s ).\n", e, text);
    report(s, "socket: ", text);
    errSetLastError(SYS_ERR_SOCK_CREATE);
    return -1;
}

// 0 or the system error number. An interrupted connect goes on in the background: wait for its end.
static int connect_fd(int fd, const sockaddr_in *addr)
{
    // The socket blocks, so a plain connect returns only when the attempt has ended.
    if (connect(fd, (const sockaddr *)addr, sizeof *addr) == 0)
        return 0;
    // Any error other than an interrupt, such as ECONNREFUSED, is the final result.
    if (errno != EINTR)
        return errno;
    // Writability on POLLOUT marks the end of the background connect; the wait has no limit.
    pollfd p = {fd, POLLOUT, 0};
    while (poll(&p, 1, -1) < 0)
        if (errno != EINTR)
            return errno;
    int e = 0;
    socklen_t len = sizeof e;
    // SO_ERROR gives the outcome of the background connect: 0 when connected, else the system
    // error number.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) != 0)
        return errno;
    return e;
}

// Fills the peer fields of a record from a peer address.
static int set_peer(SYS_Socket_t *c, const sockaddr_in *a)
{
    // The preset text is what a zeroed peer address from take_readable still produces.
    char dotted[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &a->sin_addr, dotted, sizeof dotted);
    c->length = sizeof(sockaddr_in);
    c->addr = *a;
    c->port = ntohs(a->sin_port);
    // The record owns the new host string; SYS_SocketClose releases it.
    c->host = SYS_StrDup(dotted);
    if (!c->host) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    return 0;
}

// A record whose lookup failed has no address; the system would take the empty one for "any".
static bool has_address(const SYS_Socket_t *s)
{
    // A record cleared by SYS_SocketNew has family 0 until its lookup succeeds.
    return s && s->addr.sin_family == AF_INET;
}

// ---- set-up

int SYS_SocketNew(SYS_Socket_t *Socket, const char *server, int port)
{
    // Clearing first means a success leaves no stale error behind.
    errClear();
    if (!Socket || !server || port < 0 || port > 65535) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // Clearing also wipes the callbacks, the sets and parent, so the callbacks can only be set
    // after this call.
    memset(Socket, 0, sizeof *Socket);
    Socket->id = -1;
    // host is stored before the lookup, so a record whose lookup fails still owns it and still
    // needs SYS_SocketClose.
    Socket->host = SYS_StrDup(server);
    if (!Socket->host) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    Socket->port = port;
    SYS_DBG(2, "netzwerk", "new socket: %s:%d\n", server, port);
    in_addr a;
    int r = lookup(server, &a);
    if (r != 0) {
        // EAI_NONAME becomes 2004 (no such host); every other lookup failure becomes 2003.
        errSetLastError(r == EAI_NONAME ? SYS_ERR_SOCK_NOHOST : SYS_ERR_SOCK_LOOKUP);
        return -1;
    }
    Socket->addr.sin_family = AF_INET;
    Socket->addr.sin_port = htons((uint16_t)port);
    Socket->addr.sin_addr = a;
    return 0;
}

char *SYS_SocketResolve(const char *name)
{
    errClear();
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    in_addr a;
    char dotted[INET_ADDRSTRLEN];
    // A failed conversion back to dotted text also counts as a failed resolve.
    if (lookup(name, &a) != 0 || !inet_ntop(AF_INET, &a, dotted, sizeof dotted)) {
        errSetLastError(SYS_ERR_SOCK_RESOLVE);
        return nullptr;
    }
    SYS_DBG(2, "netzwerk", "resolve '%s' to '%s'\n", name, dotted);
    char *s = SYS_StrDup(dotted);
    if (!s)
        errSetLastError(SYS_ERR_NOMEM);
    return s;
}

// Stores a callback; a null record or callback stores nothing.
template <class F>
static int set_cb(SYS_Socket_t *Socket, F SYS_Socket_t::*field, F cb)
{
    errClear();
    if (!Socket || !cb) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // The member pointer selects which callback field is written, so every setter shares the same
    // checks.
    Socket->*field = cb;
    return 0;
}

int SYS_SocketSetConnectCB(SYS_Socket_t *Socket, SYS_SocketConnect_t cb)
{
    return set_cb(Socket, &SYS_Socket_t::SYS_SocketConnect, cb);
}

int SYS_SocketSetConnectingCB(SYS_Socket_t *Socket, SYS_SocketConnecting_t cb)
{
    return set_cb(Socket, &SYS_Socket_t::SYS_SocketConnecting, cb);
}

int SYS_SocketErrorCB(SYS_Socket_t *Socket, SYS_SocketError_t cb)
{
    return set_cb(Socket, &SYS_Socket_t::SYS_SocketError, cb);
}

int SYS_SocketDisconnectCB(SYS_Socket_t *Socket, SYS_SocketDisconnect_t cb)
{
    return set_cb(Socket, &SYS_Socket_t::SYS_SocketDisconnect, cb);
}

int SYS_SocketSetReadCB(SYS_Socket_t *Socket, SYS_SocketRead_t cb)
{
    return set_cb(Socket, &SYS_Socket_t::SYS_SocketRead, cb);
}

// One value shared by every record; it is not tied to any single record.
int SYS_SocketGetError(void)
{
    return SYS_SocketError;
}

// ---- client and server

int SYS_SocketConnect(SYS_Socket_t *Socket)
{
    errClear();
    if (!has_address(Socket)) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // Reset before the attempt, so that a successful connect leaves 0.
    SYS_SocketError = 0;
    SYS_DBG(2, "netzwerk", "connect: %s:%d\n", Socket->host ? Socket->host : "", Socket->port);
    // The callback sees the record before any socket exists.
    if (Socket->SYS_SocketConnecting)
        Socket->SYS_SocketConnecting(Socket);
    // A creation failure reaches the error callback through report, with the prefix "socket: ".
    if (create_socket(Socket) != 0)
        return -1;
    int e = connect_fd(Socket->id, &Socket->addr);
    if (e == 0) {
        // connected is set before the callback runs, so the callback can already send.
        Socket->connected = 1;
        if (Socket->SYS_SocketConnect)
            Socket->SYS_SocketConnect(Socket);
        return 0;
    }
    close_id(Socket);  // a retry on the same record makes a new one
    SYS_SocketError = e;
    char buf[TEXT_SIZE];
    char msg[TEXT_SIZE];
    // The same text goes both to the log and to the error callback.
    snprintf(msg, sizeof msg, "connect error: %s", err_text(e, buf, sizeof buf));
    SYS_DBG(2, "netzwerk", "%s (%d)\n", msg, e);
    if (Socket->SYS_SocketError)
        Socket->SYS_SocketError(Socket, msg);
    errSetLastError(SYS_ERR_SOCK_CONNECT);
    return -1;
}

// Binds to addr and reads back the address the system chose for port 0.
static int bind_to_addr(SYS_Socket_t *s)
{
    int on = 1;
    // A failure of this option is ignored; bind still decides the outcome.
    setsockopt(s->id, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // a restart may rebind at once
    if (bind(s->id, (const sockaddr *)&s->addr, sizeof s->addr) != 0)
        return errno;
    sockaddr_in bound;
    socklen_t len = sizeof bound;
    // For port 0 the system picks a free port, for example 40000, which then replaces 0 in port
    // and addr. If getsockname fails, the requested address stays.
    if (getsockname(s->id, (sockaddr *)&bound, &len) == 0) {
        s->addr = bound;
        s->port = ntohs(bound.sin_port);
    }
    return 0;
}

int SYS_SocketListen(SYS_Socket_t *Socket)
{
    errClear();
    if (!has_address(Socket)) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    if (Socket->SYS_SocketConnecting)
        Socket->SYS_SocketConnecting(Socket);
    if (create_socket(Socket) != 0)
        return -1;
    char buf[TEXT_SIZE];
    int e = bind_to_addr(Socket);
    if (e != 0) {
        SYS_DBG(2, "netzwerk", "unable to bind to socket (%s)...\n", err_text(e, buf, sizeof buf));
        // The socket is closed on failure, so the record holds none.
        close_id(Socket);
        errSetLastError(SYS_ERR_SOCK_BIND);
        return -1;
    }
    if (listen(Socket->id, BACKLOG) != 0) {
        e = errno;
        SYS_DBG(2, "netzwerk", "unable listen (%s)...\n", err_text(e, buf, sizeof buf));
        close_id(Socket);
        errSetLastError(SYS_ERR_SOCK_LISTEN);
        return -1;
    }
    // The listener becomes the first and only member; the accepts depend on finding it in this
    // set.
    Socket->fd_active.count = 0;
    set_add(&Socket->fd_active, Socket->id);
    return 0;
}

// Kept apart from system error numbers, which are positive.
enum { NOTHING_READY = -1 };

// Waits up to timeout ms (-1: without a limit) until members of fd_active are readable (a closed peer
// counts) and lists them in fd_read. Members that are no longer open sockets are dropped. 0,
// NOTHING_READY when nothing became readable in time, or the system error number.
static int wait_readable(SYS_Socket_t *s, int timeout)
{
    // The loop repeats only when every ready member turned out to be invalid. Each pass starts the
    // full timeout again.
    for (;;) {
        // The poll list is rebuilt from fd_active on every pass, so dropped members disappear from
        // it.
        pollfd p[SYS_SOCKET_SETSIZE];
        int n = s->fd_active.count;
        for (int i = 0; i < n; i++)
            p[i] = {s->fd_active.fd[i], POLLIN, 0};
        // fd_read is cleared on every pass and only holds what this wait reported.
        s->fd_read.count = 0;
        int ready = poll(p, (nfds_t)n, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (ready == 0)
            return NOTHING_READY;
        for (int i = 0; i < n; i++) {
            // POLLNVAL means the descriptor is not open. For the listener this ends the wait with
            // EBADF; for a connection the member is only dropped.
            if (p[i].revents & POLLNVAL) {
                if (p[i].fd == s->id)
                    return EBADF;
                SYS_DBG(2, "netzwerk", "drop closed socket %d\n", p[i].fd);
                set_remove(&s->fd_active, p[i].fd);
            } else if (p[i].revents) {
                set_add(&s->fd_read, p[i].fd);
            }
        }
        if (s->fd_read.count > 0)
            return 0;
    }
}

// Retries accept4 after a signal; the new descriptor also gets close-on-exec.
static int accept_fd(int listener, sockaddr_in *peer)
{
    for (;;) {
        socklen_t len = sizeof *peer;
        int fd = accept4(listener, (sockaddr *)peer, &len, SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

// A new connection on the listening socket: into c, watched by s. 0 or -1 with the error set.
static int take_new_connection(SYS_Socket_t *s, SYS_Socket_t *c)
{
    char buf[TEXT_SIZE];
    sockaddr_in peer;
    int fd = accept_fd(s->id, &peer);
    if (fd < 0) {
        SYS_DBG(2, "netzwerk", "unable to accept new connection (%s)...\n", err_text(errno, buf, sizeof buf));
        errSetLastError(SYS_ERR_SOCK_ACCEPT);
        return -1;
    }
    // Unwatched, the connection would hang: refuse it instead.
    if (set_add(&s->fd_active, fd) != 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
        SYS_DBG(2, "netzwerk", "unable to accept new connection (%s)...\n", "too many connections");
        errSetLastError(SYS_ERR_SOCK_ACCEPT);
        return -1;
    }
    // The new connection's descriptor goes into the copied record.
    c->id = fd;
    // If copying the peer address fails, the connection is unwatched again and closed.
    if (set_peer(c, &peer) != 0) {
        set_remove(&s->fd_active, fd);
        close_id(c);
        return -1;
    }
    SYS_DBG(2, "netzwerk", "incoming connection from %s:%d (%d)\n", c->host, c->port, fd);
    // With the listener handled, fd_read keeps only the readable connections still waiting.
    set_remove(&s->fd_read, s->id);
    c->new_conn = 1;
    return 0;
}

// The lowest-numbered readable connection: into c.
static int take_readable(SYS_Socket_t *s, SYS_Socket_t *c)
{
    // Called only when the listener is not in fd_read, and a successful wait leaves at least one
    // member, so a connection is always found. For example, fd_read {7, 5, 9} with listener 3
    // gives 5.
    int fd = -1;
    for (int i = 0; i < s->fd_read.count; i++)
        if (s->fd_read.fd[i] != s->id && (fd < 0 || s->fd_read.fd[i] < fd))
            fd = s->fd_read.fd[i];
    sockaddr_in peer;
    socklen_t len = sizeof peer;
    if (getpeername(fd, (sockaddr *)&peer, &len) != 0)
        memset(&peer, 0, sizeof peer);  // a reset peer: the caller's read tells
    c->id = fd;
    c->new_conn = 0;
    return set_peer(c, &peer);
}

// Shared by both accept forms. 0 with *Client null means nothing was ready.
static int accept_event(SYS_Socket_t *Socket, SYS_Socket_t **Client, int timeout)
{
    errClear();
    if (Client)
        *Client = nullptr;
    // The record must be listening, which means its own socket is a member of fd_active.
    if (!Socket || !Client || Socket->id < 0 || set_find(&Socket->fd_active, Socket->id) < 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    int e = wait_readable(Socket, timeout);
    if (e == NOTHING_READY)
        return 0;
    if (e != 0) {
        char buf[TEXT_SIZE];
        SYS_DBG(2, "netzwerk", "select() error: %s\n", err_text(e, buf, sizeof buf));
        errSetLastError(SYS_ERR_SOCK_ACCEPT);
        return -1;
    }
    // The record handed back is a framework allocation; the caller releases it.
    SYS_Socket_t *c = (SYS_Socket_t *)SYS_MemGet(sizeof(SYS_Socket_t), " in: SYS_SocketAccept");
    if (!c) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    *c = *Socket;
    c->host = nullptr;  // the listener's own; the new record gets its peer's
    // A new connection is served before any readable one. The readable connections are reported
    // again by the next wait, because poll reports readiness for as long as it lasts.
    int r = set_find(&Socket->fd_read, Socket->id) >= 0 ? take_new_connection(Socket, c) : take_readable(Socket, c);
    if (r != 0) {
        SYS_MemFree(&c);
        return -1;
    }
    // The copy keeps the listener's callbacks; parent lets clear and close remove the descriptor
    // from the listener's set.
    c->parent = Socket;
    c->connected = 1;
    *Client = c;
    return 0;
}

// -1 makes poll wait without a limit.
int SYS_SocketAccept(SYS_Socket_t *Socket, SYS_Socket_t **Client)
{
    return accept_event(Socket, Client, -1);
}

int SYS_SocketAcceptPoll(SYS_Socket_t *Socket, SYS_Socket_t **Client, int timeout)
{
    // A negative timeout becomes 0, a single look, and never an endless wait.
    return accept_event(Socket, Client, timeout < 0 ? 0 : timeout);
}

// The socket stays open; only the server stops watching it.
int SYS_SocketClear(SYS_Socket_t *Socket)
{
    errClear();
    if (!Socket || !Socket->connected) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // A record without parent, such as a client, has nothing to remove and still returns 0.
    if (Socket->parent)
        set_remove(&Socket->parent->fd_active, Socket->id);
    return 0;
}

void SYS_SocketClose(SYS_Socket_t *Socket)
{
    errClear();
    if (!Socket) {
        errSetLastError(SYS_ERR_ARG);
        return;
    }
    // The callback runs for every non-null record, even one that is not connected.
    if (Socket->SYS_SocketDisconnect)
        Socket->SYS_SocketDisconnect(Socket, 0);
    // Cleared again so that nothing the callback set leaks into this call's result.
    errClear();
    if (!Socket->connected)
        errSetLastError(SYS_ERR_ARG);
    else if (Socket->parent && Socket->id >= 0)
        set_remove(&Socket->parent->fd_active, Socket->id);
    SYS_DBG(2, "netzwerk", "close: %s:%d\n", Socket->host ? Socket->host : "", Socket->port);
    close_id(Socket);
    // Releases host and leaves the pointer null, so a second close does no harm.
    SYS_MemFree(&Socket->host);
    Socket->connected = 0;
}

// ---- data

// The checks both senders make: 0, or -1 with the last error set.
static int send_ready(SYS_Socket_t *Socket, const void *buffer, int size, const char *func)
{
    // A size of 0 or below is rejected, so the senders never issue an empty send.
    if (!Socket || !buffer || size <= 0) {
        SYS_DBG(2, "netzwerk", "%s : wrong parameter.\n", func);
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // A record that is not connected fails with 2000, the same error as a failed send.
    if (!Socket->connected) {
        errSetLastError(SYS_ERR_SOCK_SEND);
        return -1;
    }
    return 0;
}

// One send, again when a signal interrupts it: the count, or -1 with errno kept.
static ssize_t send_some(int fd, const void *buffer, size_t size, int flags)
{
    ssize_t n;
    do {
        n = send(fd, buffer, size, flags | MSG_NOSIGNAL);  // a closed peer must not end the process
    } while (n < 0 && errno == EINTR);
    return n;
}

// A failed send logged and set as the last error; -1.
static int send_failed(const char *func)
{
    char buf[TEXT_SIZE];
    SYS_DBG(2, "netzwerk", "%s : sending error : %s\n", func, err_text(errno, buf, sizeof buf));
    errSetLastError(SYS_ERR_SOCK_SEND);
    return -1;
}

int SYS_SocketSend(SYS_Socket_t *Socket, const void *buffer, int size)
{
    errClear();
    if (send_ready(Socket, buffer, size, __func__) != 0)
        return -1;
    const char *p = (const char *)buffer;
    size_t left = (size_t)size;
    // A blocking send may take only part of the data. For example, 10000 bytes may leave as 6000
    // and then 4000.
    while (left > 0) {
        ssize_t n = send_some(Socket->id, p, left, 0);
        if (n < 0)
            return send_failed(__func__);
        p += n;
        left -= (size_t)n;
    }
    return 0;
}

int SYS_SocketSendSome(SYS_Socket_t *Socket, const void *buffer, int size)
{
    errClear();
    if (send_ready(Socket, buffer, size, __func__) != 0)
        return -1;
    // MSG_DONTWAIT makes only this call non-blocking; the socket itself stays blocking.
    ssize_t n = send_some(Socket->id, buffer, (size_t)size, MSG_DONTWAIT);
    if (n >= 0)
        return (int)n;
    // A full send buffer is reported as 0 bytes sent, not as an error.
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return 0;
    return send_failed(__func__);
}

// One receive: the count, or -1 with errno kept.
static ssize_t recv_some(int fd, void *buffer, size_t size)
{
    for (;;) {
        // Retries after a signal; any other result goes back unchanged.
        ssize_t n = recv(fd, buffer, size, 0);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

int SYS_SocketRead(SYS_Socket_t *Socket, void *buffer, int size)
{
    errClear();
    if (!Socket || !buffer || size <= 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    // Blocks until data or the end of the stream arrives; 0 bytes means the peer has closed.
    ssize_t n = recv_some(Socket->id, buffer, (size_t)size);
    if (n < 0) {
        char buf[TEXT_SIZE];
        SYS_DBG(2, "netzwerk", "%s : receive error : %s\n", __func__, err_text(errno, buf, sizeof buf));
        errSetLastError(SYS_ERR_SOCK_RECV);
        return -1;
    }
    return (int)n;
}

int SYS_SocketFGets(SYS_Socket_t *Socket, char *buffer, int size)
{
    errClear();
    // A one-byte buffer is still left holding an empty string, even though the call fails.
    if (buffer && size == 1)
        buffer[0] = 0;
    if (!Socket || !buffer || size < 2) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    int stored = 0;
    int err = 0;
    while (err == 0) {
        // One byte is kept for the terminator. With size 8, seven bytes without a line feed give
        // 2010.
        if (stored == size - 1) {
            err = SYS_ERR_SOCK_LINE;
            break;
        }
        // Reading one byte at a time takes nothing from the socket beyond the line feed.
        ssize_t n = recv_some(Socket->id, &buffer[stored], 1);
        if (n == 0) {
            err = SYS_ERR_SOCK_CLOSED;
        } else if (n < 0) {
            char buf[TEXT_SIZE];
            SYS_DBG(2, "netzwerk", "%s : error in receving : %s\n", __func__, err_text(errno, buf, sizeof buf));
            err = SYS_ERR_SOCK_RECV;
        } else if (buffer[stored++] == '\n') {
            break;
        }
    }
    // The terminator is written in every case, including on error, so the partial line can be
    // read.
    buffer[stored] = 0;
    if (err == 0)
        return 0;
    errSetLastError(err);
    return -1;
}
