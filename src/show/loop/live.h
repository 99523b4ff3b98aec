// The live show's extras around the frame loop: the transport with its audio/picture offset, the
// remote control server and the measured delay of the sound output.
#pragma once

// Checks "-listen PORT", "-listen-address ADDR" and "-av-offset MS" before anything starts: 0, or 2
// after a message on standard error that names the bad value.
int LIVE_Switches(void);
// The transport on the show's clock and music with the "-av-offset" delay, and the server of "-listen"
// (its "quit" sets *quit). 0, or 1 when the server cannot listen.
int LIVE_Start(int *quit);
// Without "-listen", the server listens on PORT all the same (creator mode); -1, the default: not at
// all. A default port that is taken is a warning, not a failure.
void LIVE_SetDefaultPort(int port);
// Logs what delays the music on its way out; call once it plays.
void LIVE_LogLatency(void);
void LIVE_Done(void);
