// IPv4 TCP sockets: clients that connect, small servers that watch their connections in one wait.
// Records are owned by the caller; one thread per record.
#pragma once
#include <netinet/in.h>

enum {
    SYS_ERR_SOCK_SEND = 2000,     // sending failed, or the record is not connected
    SYS_ERR_SOCK_CREATE = 2001,   // the socket cannot be created
    SYS_ERR_SOCK_CONNECT = 2002,  // the connection cannot be made
    SYS_ERR_SOCK_LOOKUP = 2003,   // host lookup failed for a reason other than a missing host
    SYS_ERR_SOCK_NOHOST = 2004,   // the host does not exist
    SYS_ERR_SOCK_BIND = 2006,     // the socket cannot be bound
    SYS_ERR_SOCK_LISTEN = 2007,   // the socket cannot listen
    SYS_ERR_SOCK_ACCEPT = 2008,   // waiting or accepting failed
    SYS_ERR_SOCK_RECV = 2009,     // receiving failed
    SYS_ERR_SOCK_LINE = 2010,     // a line does not fit into the buffer
    SYS_ERR_SOCK_CLOSED = 2011,   // the peer closed the connection
    SYS_ERR_SOCK_RESOLVE = 2012,  // a name cannot be resolved
};

// A server watches its listening socket and at most 63 connections.
enum { SYS_SOCKET_SETSIZE = 64 };

// Members in order of addition; a removal moves the later members down.
struct SYS_SocketSet_t {
    int count;
    int fd[SYS_SOCKET_SETSIZE];
};

struct SYS_Socket_t;
typedef void (*SYS_SocketConnect_t)(SYS_Socket_t *Socket);
typedef void (*SYS_SocketConnecting_t)(SYS_Socket_t *Socket);
typedef void (*SYS_SocketError_t)(SYS_Socket_t *Socket, const char *text);
typedef void (*SYS_SocketDisconnect_t)(SYS_Socket_t *Socket, int reason);
typedef void (*SYS_SocketRead_t)(SYS_Socket_t *Socket);

struct SYS_Socket_t {
    int id;      // the system socket; -1 while none is open
    char *host;  // framework allocation owned by the record
    int port;    // host byte order
    int connected;
    int new_conn;  // set in a record the accept operation returns for a new connection
    int incoming_data;
    int length;  // of the peer address
    sockaddr_in addr;
    SYS_SocketSet_t fd_active;                    // a server's listening socket and its accepted connections
    SYS_SocketSet_t fd_read;                      // the members of fd_active the last wait found readable
    SYS_SocketConnect_t SYS_SocketConnect;        // after a successful connect
    SYS_SocketConnecting_t SYS_SocketConnecting;  // before the socket is created (connect, listen)
    SYS_SocketError_t SYS_SocketError;            // socket creation or connect failure, with a text
    SYS_SocketDisconnect_t SYS_SocketDisconnect;  // on close, with 0
    SYS_SocketRead_t SYS_SocketRead;              // kept for the application; never called here
    SYS_Socket_t *parent;                         // accepted record: the listening record it came from
};

// Platform start and end, called by the framework start-up.
void SYS_SocketInit(void);
void SYS_SocketDone(void);

// Clears the record, copies server into host and looks it up (name or dotted address) into addr.
// 0, or -1: 10 (null argument, port outside 0..65535), 2004 (no such host), 2003 (other lookup failure).
int SYS_SocketNew(SYS_Socket_t *Socket, const char *server, int port);
// Dotted form of name's first IPv4 address as a new framework string; null with 10 or 2012.
char *SYS_SocketResolve(const char *name);

// Each stores cb in its field; a null record or cb gives -1 with 10 and stores nothing.
int SYS_SocketSetConnectCB(SYS_Socket_t *Socket, SYS_SocketConnect_t cb);
int SYS_SocketSetConnectingCB(SYS_Socket_t *Socket, SYS_SocketConnecting_t cb);
int SYS_SocketErrorCB(SYS_Socket_t *Socket, SYS_SocketError_t cb);
int SYS_SocketDisconnectCB(SYS_Socket_t *Socket, SYS_SocketDisconnect_t cb);
int SYS_SocketSetReadCB(SYS_Socket_t *Socket, SYS_SocketRead_t cb);
// The system error number of the last failed connect; 0 after a successful one.
int SYS_SocketGetError(void);

// Connects to addr. -1 with 10 (null, or no address: the record's lookup failed), 2001 or 2002; the
// record then holds no socket.
int SYS_SocketConnect(SYS_Socket_t *Socket);
// Binds to addr (port 0: a free port, written back into port and addr) and listens.
// -1 with 10 (as for connect), 2001, 2006 or 2007; the record then holds no socket.
int SYS_SocketListen(SYS_Socket_t *Socket);
// Waits until a connection arrives or a watched connection is readable and hands back a new record
// (release it and its host with SYS_MemFree): new_conn 1 for a new connection, else the readable one.
// On failure *Client is null: 10, 5, or 2008 (wait or accept failed, or the watched set was full and
// the new connection was closed).
int SYS_SocketAccept(SYS_Socket_t *Socket, SYS_Socket_t **Client);
// The same with a wait of at most timeout ms (0: only a look), for loops that must not block: when
// nothing is ready it returns 0 with *Client null. After a wait, fd_read lists every readable member.
int SYS_SocketAcceptPoll(SYS_Socket_t *Socket, SYS_Socket_t **Client, int timeout);
// Stops the server from watching an accepted connection. -1 with 10 for a null or unconnected record.
int SYS_SocketClear(SYS_Socket_t *Socket);
// Calls the disconnect callback, stops the parent watching the socket, closes it, releases host.
// A record that was not connected still gets closed, and error 10 is left set.
void SYS_SocketClose(SYS_Socket_t *Socket);

// Sends all size bytes; a closed peer gives -1 with 2000 and never a signal.
int SYS_SocketSend(SYS_Socket_t *Socket, const void *buffer, int size);
// One send that never waits: the count sent, 0 when the peer's buffers are full; -1 with 10 or 2000.
int SYS_SocketSendSome(SYS_Socket_t *Socket, const void *buffer, int size);
// One receive of at most size bytes: the count (0: the peer has closed), or -1 with 10 or 2009.
int SYS_SocketRead(SYS_Socket_t *Socket, void *buffer, int size);
// Reads one line, its line feed kept, always zero-terminated within size bytes. -1 with 10 (size < 2),
// 2010 (size - 1 bytes without a line feed), 2011 (peer closed) or 2009; the partial line stays.
int SYS_SocketFGets(SYS_Socket_t *Socket, char *buffer, int size);

// The name lookup, replaceable by tests: the first IPv4 address of name into out; 0 or an EAI_ code.
typedef int (*SYS_SocketLookupFn)(const char *name, in_addr *out);
void SYS_SocketSetLookup(SYS_SocketLookupFn fn);  // null restores the system lookup
