// Screen saver and monitor power-off on an X display, for the SDL backend; plain Xlib, no SDL.
#pragma once

// Reads both settings on a connection of our own (ok flags tell whether a read worked).
void wmxSaverRead(int *saver_ok, int *saver_on, int *dpms_ok, int *dpms_on);
// Holds the saver off (0) or gives it back (1); nothing before wmxSaverRead opened the connection.
void wmxSaverEnable(int on);
// Closes the connection, which also ends a hold still in force.
void wmxSaverClose(void);
