// Remote control of the live show over TCP: line commands from a sync editor or a script, served
// from the frame loop once per frame without ever waiting on a client.
//
//   play | pause | seek MS | row PATTERN ROW | loop FIRST LAST | loop off | status | quit | snapshot FILE.png
//
// Every command line gets one answer line: "ok", "ok FILE", "status TIME PATTERN ROW STATE FRAMES [loop A B]"
// or "error ...". Empty lines get none. A snapshot is answered once the frame it shows has been drawn; the
// client's later lines wait for it.
#pragma once

#include <cstddef>

enum {
    REMOTE_MAX_CLIENTS = 32,                    // further connections get "error too many clients" and are closed
    REMOTE_LINE_MAX = 256,                      // longer lines get "error line too long" and are dropped
    REMOTE_IN_MAX = 16384,                      // input taken from one client per frame at most
    REMOTE_PATH_MAX = 1024,                     // a snapshot's file as resolved; longer gets "error path too long"
    REMOTE_ANSWER_MAX = REMOTE_PATH_MAX + 176,  // room for a path and the system's reason
    // Answers waiting for a client; no further lines run while less than one answer's room is left
    // (about 8 KB waiting).
    REMOTE_OUT_MAX = 8192 + REMOTE_ANSWER_MAX,
};

// Relative snapshot files are taken from DIR (the folder the program was started in); without it, from
// the current folder.
void REMOTE_SetStartDir(const char *dir);

// Runs one command line (no line feed) against the transport and writes its answer with a line feed
// into ANSWER (at least REMOTE_ANSWER_MAX bytes). "quit" sets *quit to -1. Returns the answer's length,
// 0 for an empty line. A good snapshot command puts its resolved file into SNAPSHOT (REMOTE_PATH_MAX
// bytes) and returns 0: the answer comes with the picture. Without SNAPSHOT it is refused.
size_t REMOTE_Command(const char *line, char *answer, int *quit, char *snapshot = nullptr);

// Writes the window's picture as the PNG file PATH; 0, or -1 with "PATH: REASON" in WHY (WHYSIZE bytes).
using REMOTE_WRITER = int (*)(const char *path, char *why, size_t whysize, void *ctx);

// One client's buffers: bytes in, whole lines run, answers out.
struct REMOTE_CONN {
    char in[REMOTE_IN_MAX];
    size_t in_len;
    bool skipping;  // inside an overlong line: dropped up to its line feed
    char out[REMOTE_OUT_MAX];
    size_t out_len;
    char snapshot[REMOTE_PATH_MAX];  // the file of a snapshot waiting for its frame; "" when none
};

void REMOTE_ConnReset(REMOTE_CONN *c);
// Runs the complete lines of c->in while their answers fit into c->out; the rest waits.
void REMOTE_Process(REMOTE_CONN *c, int *quit);
// Appends what fits of DATA to c->in and processes it; returns the bytes taken.
size_t REMOTE_Input(REMOTE_CONN *c, const char *data, size_t n, int *quit);
// Drops the first N bytes of c->out (they have been sent).
void REMOTE_Sent(REMOTE_CONN *c, size_t n);
// Writes c's waiting snapshot through WRITE and answers it ("ok FILE" or "error REASON"), then runs the
// lines that waited for it. Nothing when none waits.
void REMOTE_Snapshot(REMOTE_CONN *c, REMOTE_WRITER write, void *ctx, int *quit);

// Listens on ADDRESS:PORT (port 0: a free one). "quit" commands set *quit. 0, or -1 with a message on
// standard error. Writes "remote: listening on ADDRESS:PORT" to standard output.
int REMOTE_Open(const char *address, int port, int *quit);
// The port listened on, 0 when closed.
int REMOTE_Port(void);
// Once per frame: takes new clients, reads what has arrived, runs it and sends answers. Never waits.
void REMOTE_Poll(void);
int REMOTE_Clients(void);
// True when a client waits for a snapshot of this frame.
bool REMOTE_SnapshotsWaiting(void);
// After the frame is drawn, before it is shown, on the frame's thread: every waiting snapshot, through
// WRITE (which reads the window; the remote control itself never touches GL).
void REMOTE_Snapshots(REMOTE_WRITER write, void *ctx);
void REMOTE_Close(void);
