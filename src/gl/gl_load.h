// Loading GL and GLU by name, the extension check and the driver's ability flags.
#pragma once

extern void *GLLIB;
extern void *GLULIB;

extern int GLHAVEARRAYLOCKING, GLHAVECUBEMAP, GLHAVEMULTITEXTURE, GLHAVETEXTUREENVCOMBINE, GLHAVETEXTUREENVDOT3,
    GLHAVETEXTURECOMPRESSION, GLHAVEANISO, GLHAVEFSAA, GLHAVEPIXELSHADER, GLHAVEVERTEXSHADER, GLHAVEFRAMEBUFFEROBJECT,
    GLHAVEDXT1, GLHAVEDXT3, GLHAVEDXT5;
extern int GLTEXTUREMAXSIZE;

extern const char *GL_LIBRARY_NAME;   // "libGL.so.1"
extern const char *GLU_LIBRARY_NAME;  // "libGLU.so.1"

// Open the library and fill the OpenGL 1.1 (GLU) variables; 0, or -1 when it cannot be opened.
int GLLOADLIB(const char *name);
void GLUNLOADLIB(void);
int GLULOADLIB(const char *name);
void GLUUNLOADLIB(void);

// The driver's entry point for a name, null for window-system names (the backend answers for
// any name, so a pointer alone says nothing about support).
void *GETPROC(const char *name);

// With a context current: the "[gl]" report, the ability flags and every extension entry point.
// Always returns 0.
int GLINITEXT(void);

// With a context current: whether the driver lists extension NAME (a whole name, not a prefix).
bool GLHASEXTENSION(const char *name);

// The first extension the effects cannot do without that the driver lacks, or null.
const char *GLMISSINGFEATURE(void);
