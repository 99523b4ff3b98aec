// Remote control of the live show over TCP: line commands from a sync editor or a script, served
// from the frame loop once per frame without ever waiting on a client.
//
//   play | pause | seek MS | row PATTERN ROW | loop FIRST LAST | loop off | status | quit
//
// Every command line gets one answer line: "ok", "status TIME PATTERN ROW STATE FRAMES [loop A B]" or
// "error ...". Empty lines get none.
#pragma once

#include <cstddef>

enum {
    REMOTE_MAX_CLIENTS = 32,  // further connections get "error too many clients" and are closed
    REMOTE_LINE_MAX = 256,    // longer lines get "error line too long" and are dropped
    REMOTE_IN_MAX = 16384,    // input taken from one client per frame at most
    REMOTE_OUT_MAX = 8192,    // answers waiting for a client; no further lines run while it is full
    REMOTE_ANSWER_MAX = 128,
};

// Runs one command line (no line feed) against the transport and writes its answer with a line feed
// into ANSWER (at least REMOTE_ANSWER_MAX bytes). "quit" sets *quit to -1. Returns the answer's length,
// 0 for an empty line.
size_t REMOTE_Command(const char *line, char *answer, int *quit);

// One client's buffers: bytes in, whole lines run, answers out.
struct REMOTE_CONN {
    char in[REMOTE_IN_MAX];
    size_t in_len;
    bool skipping;  // inside an overlong line: dropped up to its line feed
    char out[REMOTE_OUT_MAX];
    size_t out_len;
};

void REMOTE_ConnReset(REMOTE_CONN *c);
// Runs the complete lines of c->in while their answers fit into c->out; the rest waits.
void REMOTE_Process(REMOTE_CONN *c, int *quit);
// Appends what fits of DATA to c->in and processes it; returns the bytes taken.
size_t REMOTE_Input(REMOTE_CONN *c, const char *data, size_t n, int *quit);
// Drops the first N bytes of c->out (they have been sent).
void REMOTE_Sent(REMOTE_CONN *c, size_t n);

// Listens on ADDRESS:PORT (port 0: a free one). "quit" commands set *quit. 0, or -1 with a message on
// standard error. Writes "remote: listening on ADDRESS:PORT" to standard output.
int REMOTE_Open(const char *address, int port, int *quit);
// The port listened on, 0 when closed.
int REMOTE_Port(void);
// Once per frame: takes new clients, reads what has arrived, runs it and sends answers. Never waits.
void REMOTE_Poll(void);
int REMOTE_Clients(void);
void REMOTE_Close(void);
