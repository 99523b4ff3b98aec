// Scene engine: the scene record, its chunked scene file, the derived data the renderer needs, the
// settings text file and the animation tracks. Vectors are the geometry toolkit's _SNV_VECTOR.
// Arrays are named blocks of the memory manager (zero-filled); a record starts zeroed ({}).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geom/geom.h"

// A length-prefixed text: LEN characters of CH are used (no terminator).
struct _SNV_TEXT {
    uint8_t LEN;
    char CH[255];
};

struct _SNV_VECTOR12 {
    float X, Y, Z;
};
struct _SNV_RGB {
    float R, G, B;
};
struct _SNV_RGBA {
    float R, G, B, A;
};
struct _SNV_TEXTCOORD {
    float U, V;
};
struct _SNV_FACE {
    int32_t A, B, C;
};
struct _SNV_PLANE {
    float A, B, C, D;
};
struct _SNV_KEYVECTOR {
    int32_t KEY;
    float X, Y, Z;
};
struct _SNV_KEYQUAT {
    int32_t KEY;
    float X, Y, Z, W;
};
struct _SNV_FOGPARAM {
    float DENSITY, FOGSTART, FOGEND;
};
struct _SNV_MATRIX {
    float M[4][4];  // row by row
};

struct _SNV_PARTICLE {
    bool DELETED;
    _SNV_VECTOR POS;
    _SNV_RGB COLOR;
    _SNV_VECTOR DELTAVECTOR;
    uint8_t COLORATTRIB;
    float POWER, DELTAPOWER;
    int32_t SOURCE;
};

struct _SNV_PARTICLEDATA {
    bool ENABLED;
    _SNV_VECTOR DELTAVECTOR, DELTAVECTORSPREAD;
    _SNV_RGB COLOR, COLORSPREAD;
    uint8_t COLORATTRIB;
    float POWER, DELTAPOWER;
    int32_t NEWPARTICLE;
    _SNV_TEXT TEXTURENAME;
    int32_t TEXTURE;  // texture handle, never loaded or saved
    float SIZE;
};

struct _SNV_MATERIAL {
    _SNV_TEXT NAME, TEXTNAME;
    float TRANSPARENCY;
    int32_t TEXTURE;
    float UTILE, VTILE;
    uint8_t TEXTURETYPE;
    bool TEXTURED;
    _SNV_RGB AMBIENT, DIFFUSE, SPECULAR;
    int32_t SHINE;
    _SNV_TEXT ENVTEXTNAME;
    bool ENVMAP;
    int32_t ENVTEXTURE, MAGTYPE;
    bool RECEIVELIGHT;
    float ALPHATEST;
    uint8_t DEPTHTEST, BLEND, TEXTUREWRAP;
    float CONSTANTALPHA, FLARESIZE;
    bool SELECTED;
    uint8_t DEPTHMODE;
    _SNV_RGB ENVMAPCOLOR;
    float ENVMAPALPHA;
    bool ENVMODE;
};

enum { _SNV_STRIPED = 1, _SNV_FACED = 2 };

// After a load every count below matches its array: an array is either null (count 0 for the
// count-owning arrays) or holds at least the counted elements; face and neighbour indices are valid.
struct _SNV_OBJECT {
    uint8_t RENDERMODE;
    bool NORMALS, TEXTURE, COLOR, VISIBLE;
    _SNV_TEXT NAME;
    int32_t VERTICES, FACES, MATERIAL, POSKEYS, ROTKEYS, SCALEKEYS, STRIPLENGTH;
    bool BACKFACECULL;
    int32_t PASSNO;
    uint8_t LOD;
    int32_t FACEVBO, VERTEXVBO, NORMALVBO, UVWVBO;
    _SNV_MATRIX INITMATRIX;
    _SNV_VECTOR POS;
    _SNV_RGB TEMPCOLOR;
    _SNV_PARTICLEDATA PARTICLE;
    bool SELECTED, PICKED;
    _SNV_VECTOR STATICROTATE, UVDELTA;
    uint16_t *STRIP;                  // STRIPLENGTH
    _SNV_FACE *FACE, *ORIG_FACE;      // FACES
    _SNV_VECTOR *VERTEX;              // VERTICES
    _SNV_VECTOR *TANGENT, *BINORMAL;  // VERTICES (zero without texture coordinates)
    _SNV_RGB *CVERTEX;                // VERTICES, when COLOR
    _SNV_TEXTCOORD *TEXCOORD;         // VERTICES, when TEXTURE
    _SNV_VECTOR *VERTEXNORMAL;        // VERTICES, when NORMALS
    _SNV_VECTOR *FACENORMAL;          // FACES
    _SNV_KEYVECTOR *POSITION;         // POSKEYS
    _SNV_KEYQUAT *ROTATE;             // ROTKEYS
    _SNV_KEYVECTOR *SCALE;            // SCALEKEYS
    _SNV_PLANE *PLANE;                // FACES
    _SNV_FACE *NEIGHBOUR;             // FACES; per edge the face across it, or -1
    bool *LIGHTVISIBLE;               // FACES
    bool *CONTOUR;                    // 3 x FACES
    _SNV_VECTOR *FACECENTER;          // FACES
    bool CASTSHADOW, RECEIVESHADOW, USEFOG;
    uint8_t FOGMODE;
    _SNV_FOGPARAM FOGPARAM;
    _SNV_RGBA FOGCOLOR;
};

struct _SNV_LIGHT {
    _SNV_TEXT NAME;
    _SNV_VECTOR POS;
    int32_t POSKEYS;
    _SNV_RGB AMBIENT, DIFFUSE, SPECULAR;
    bool ENABLED;
    _SNV_KEYVECTOR *POSITION;  // POSKEYS
};

enum { _SNV_LIGHTS = 8 };

struct _SNV_SCENE {
    int32_t NUMOFCHUNKS;
    uint8_t MAJORVERSION, MINORVERSION;
    _SNV_TEXT NAME;
    int32_t FRAMES, MATERIALS, OBJECTS, MAXPASS;
    float CAMFOV, CAMNEAR, CAMFAR;  // CAMFOV in radians
    int32_t CAMPOSKEYS, CAMTARGETKEYS, MAXFACES, VOLUMEARRAYLENGTH;
    _SNV_MATERIAL *MATERIAL;                  // MATERIALS
    _SNV_OBJECT *OBJ;                         // OBJECTS
    _SNV_KEYVECTOR *CAMPOSITION, *CAMTARGET;  // CAMPOSKEYS, CAMTARGETKEYS
    _SNV_VECTOR *CAMPOSEASE, *CAMTARGETEASE;  // one per key (null: zero tangents)
    _SNV_PARTICLE *PARTICLE;                  // PARTICLES
    _SNV_VECTOR *VOLUMEARRAY;                 // 4 per quad, room for 3 quads per face of the scene
    _SNV_FACE *VOLUMEARRAYINDEX;              // 2 triangles per quad (6 indices)
    int32_t VOLUMEARRAY_VBO, VOLUMEARRAYINDEX_VBO;
    _SNV_LIGHT LIGHT[_SNV_LIGHTS];
    uint8_t *MAINDATA;
    int32_t MAINDATASIZE, PARTICLES;
    float DRAWDISTANCE;
    float INFINITY_;  // shadow-volume extrusion length (INFINITY itself is a macro of <cmath>)
    float SHADOWVALUE;
    int32_t VOLUMEFACES;  // faces the volume arrays have room for (3 quads each)
};

// Chunk data types, and their element lengths in _SNV_DATALENGTH.
enum {
    CTDUMMY,
    CTBYTE,
    CTWORD,
    CTINT,
    CTFLOAT,
    CTDOUBLEFLOAT,
    CTTRIPLEFLOAT,
    CTQUATFLOAT,
    CTSTRING,
    CTTRIPLEINT,
    CTKEYEDTRIPLEFLOAT,
    CTKEYEDQUATFLOAT,
    CTMATRIX,
    CTBOOLEAN,
    CTCOUNT
};
extern const int _SNV_DATALENGTH[CTCOUNT];
enum { CZCOMPRESS = 0, CZUNCOMPRESS = 1 };

// Value identifiers of the chunks.
enum {
    CDMAJORVERSION = 1,
    CDMINORVERSION,
    CDSCENENAME,
    CDFRAMES,
    CDMATERIALS,
    CDOBJECTS,
    CDCAMERAFOV,
    CDCAMERANEAR,
    CDCAMERAFAR,
    CDCAMERAPOSITIONKEYNUM,
    CDCAMERATARGETKEYNUM,
    CDMATERIALNAME,
    CDMATERIALTEXTURENAME,
    CDMATERIALENVTEXTURENAME,
    CDMATERIALTRANSPARENCY,
    CDMATERIALUTILE,
    CDMATERIALVTILE,
    CDMATERIALALPHATEST,
    CDMATERIALCONSTANTALPHA,
    CDMATERIALFLARESIZE,
    CDMATERIALMAGTYPE,
    CDMATERIALSHINE,
    CDMATERIALENVMAP,
    CDMATERIALRECEIVELIGHT,
    CDMATERIALTEXTURED,
    CDMATERIALDEPTHTEST,
    CDMATERIALBLEND,
    CDMATERIALTEXTUREWRAP,
    CDMATERIALTEXTURETYPE,
    CDMATERIALAMBIENT,
    CDMATERIALDIFFUSE,
    CDMATERIALSPECULAR,
    CDOBJECTNAME,
    CDOBJECTVERTICES,
    CDOBJECTFACES,
    CDOBJECTMATERIAL,
    CDOBJECTPOSKEYNUM,
    CDOBJECTROTKEYNUM,
    CDOBJECTSCALEKEYNUM,
    CDOBJECTSTRIPLENGTH,
    CDOBJECTPASSNO,
    CDOBJECTTEXTURED,
    CDOBJECTCOLORED,
    CDOBJECTNORMALS,
    CDOBJECTVISIBLE,
    CDOBJECTBACKFACECULL,
    CDOBJECTRENDERMODE,
    CDOBJECTINITMATRIX,
    CDOBJECTPOSITION,
    CDOBJECTSTRIP,
    CDOBJECTVERTEX,
    CDOBJECTFACE,
    CDOBJECTVERTEXCOLOR,
    CDOBJECTTEXCOORDS,
    CDOBJECTVERTEXNORMALS,
    CDOBJECTPOSITIONS,
    CDOBJECTROTATIONS,
    CDOBJECTSCALES,
    CDOBJECTPARTICLETEXTNAME,
    CDOBJECTPARTICLENEW,
    CDOBJECTPARTICLEPOWER,
    CDOBJECTPARTICLEDELTAPOWER,
    CDOBJECTPARTICLESIZE,
    CDOBJECTPARTICLEENABLED,
    CDOBJECTPARTICLECOLORATTRIB,
    CDOBJECTPARTICLEDELTAVECTOR,
    CDOBJECTPARTICLEDELTAVECTORSPREAD,
    CDOBJECTPARTICLECOLOR,
    CDOBJECTPARTICLECOLORSPREAD,
    CDCAMERAPOSITIONS,
    CDCAMERATARGETPOSITIONS,
    CDLIGHTNAME,
    CDLIGHTPOSKEYS,
    CDLIGHTENABLED,
    CDLIGHTPOS,
    CDLIGHTAMBIENT,
    CDLIGHTDIFFUSE,
    CDLIGHTSPECULAR,
    CDLIGHTPOSITIONS,
    CDOBJECTSELECTED,
    CDOBJECTPICKED,
    CDMATERIALDEPTHTESTMODE,
    CDOBJECTLOD,
    CDSCENEDRAWDISTANCE,
    CDOBJECTNEIGHBOURS = 86,
    CDNUMOFCHUNKS,
    CDOBJECTCASTSHADOW,
    CDOBJECTRECEIVESHADOW,
    CDSHADOWMODULATION,
    CDOBJECTUVDELTA,
    CDMATERIALENVMAPALPHA,
    CDMATERIALENVMAPCOLOR,
    CDMATERIALENVMODE,
    CDOBJECTUSEFOG,
    CDOBJECTFOGMODE,
    CDOBJECTFOGPARAM,
    CDOBJECTFOGCOLOR,
    CDOBJECTORIGINALFACE,
};

// The largest counts a scene file may give: elements of one array, objects, materials.
enum { _SNV_MAXELEMENTS = 500001, _SNV_MAXOBJECTS = 8001, _SNV_MAXMATERIALS = 5001 };

// Texts.
void SNV_TextSet(_SNV_TEXT &T, const char *S);  // longer texts are cut at 255 characters
// Writes T as a C string into BUF (at least 256 bytes) and returns BUF.
const char *SNV_TextStr(const _SNV_TEXT &T, char *BUF);

// Loads the scene file NAME (through the file layer, so packs work) into SCENE, which is released
// first. Derives face planes, normals, centres, tangents, connectivity and the shadow-volume arrays,
// but creates no GPU buffers (see SNV_Upload). Damaged chunks are skipped (logged), but a file that
// ends inside a chunk is refused. 0, or -1 with the reason logged, also put in WHY when given, and
// SCENE empty.
int _SNV_LOAD(_SNV_SCENE &SCENE, const char *NAME, std::string *WHY = nullptr);
// The same from a file image in memory; NAME only names the arrays and log lines.
int SNV_LoadMemory(_SNV_SCENE &SCENE, const void *DATA, size_t SIZE, const char *NAME, std::string *WHY = nullptr);

// Writes SCENE to NAME through a temporary file that replaces NAME only when every write succeeded.
// 0, or -1 with the failure logged (SYS_FileSaveWhy: why) and NAME left as it was.
int _SNV_SAVE(const _SNV_SCENE &SCENE, const char *NAME);
// The bytes _SNV_SAVE writes.
void SNV_SaveMemory(const _SNV_SCENE &SCENE, std::vector<uint8_t> &OUT);

// Steps after the chunk loop: counts reconciled with the arrays, camera tangents, face data,
// tangents, connectivity where absent, shadow-volume arrays. _SNV_LOAD calls it; a scene built in
// memory calls it before drawing. 0, or -1 when memory ran out (SCENE then released).
int SNV_Derive(_SNV_SCENE &SCENE);

// Creates the GPU buffers of the scene (needs a current GL context): per object VERTEXVBO,
// FACEVBO, NORMALVBO, UVWVBO, and the scene's VOLUMEARRAYINDEX_VBO and VOLUMEARRAY_VBO.
void SNV_Upload(_SNV_SCENE &SCENE);
// Deletes the GPU buffers (needs the GL context) and zeroes their names.
void SNV_ReleaseGpu(_SNV_SCENE &SCENE);
// Releases every array of SCENE and zeroes it; GPU buffer names are dropped, not deleted.
void SNV_Free(_SNV_SCENE &SCENE);

// Derived data of one object.
void _SNV_SETCONNECTIVITY(_SNV_OBJECT &OBJ);
void _SNV_DOT3TANGENTBASIS(_SNV_VECTOR V0, _SNV_VECTOR V1, _SNV_VECTOR V2, _SNV_VECTOR T0, _SNV_VECTOR T1,
                           _SNV_VECTOR T2, _SNV_VECTOR &TANGENT, _SNV_VECTOR &BINORMAL);
_SNV_VECTOR UVW2XYZ(_SNV_TEXTCOORD UVW);

// The object's material, or null when its index is outside the scene's materials.
const _SNV_MATERIAL *SNV_ObjMaterial(const _SNV_SCENE &SCENE, int OBJNUM);
// The distinct PASSNO values from 0 up of the scene's objects in ascending order (at most MAX are
// stored); returns how many there are. The renderer draws these passes only.
int SNV_Passes(const _SNV_SCENE &SCENE, int32_t *PASSES, int MAX);
// Whether the renderer draws the object: VISIBLE, in a pass from 0 up. Only such objects cast shadows.
bool SNV_ObjDrawn(const _SNV_OBJECT &OBJ);
// Whether the scene can be drawn at all: it has camera position and target keys.
bool SNV_HasCamera(const _SNV_SCENE &SCENE);

// Settings text file. The dump replaces OUTPUTNAME whole or not at all (0, or -1 logged, SYS_FileSaveWhy:
// why); the load applies every
// recognised line and logs the others (0, or -1 when NAME cannot be read).
int _SNV_DUMPCFG(const _SNV_SCENE &SCENE, const char *OUTPUTNAME);
void SNV_DumpCfgText(const _SNV_SCENE &SCENE, std::vector<char> &OUT);
int _SNV_LOADCFG(_SNV_SCENE &SCENE, const char *NAME);
void SNV_LoadCfgText(_SNV_SCENE &SCENE, const char *TEXT, size_t SIZE);

// Tracks. Results go into X, Y, Z of the out vectors; P is left alone. Keys out of order never read
// outside the track: a frame no segment holds gives the nearest end key.
void SPLINE_INITIALIZE(_SNV_SCENE &SCENE);  // camera tangents; a one-key track gets a zero tangent
void SPLINE_CAMVECTORS(_SNV_VECTOR &POSITION, _SNV_VECTOR &TARGET, const _SNV_SCENE &SCENE, float FRAME);
void SPLINE_LINEAR_POS(_SNV_VECTOR &POSITION, const _SNV_SCENE &SCENE, int OBJNUM, float FRAME);
void SPLINE_LIGHT_POS(_SNV_VECTOR &POSITION, const _SNV_SCENE &SCENE, int LIGHTNUM, float FRAME);
// One track: cubic through KEYS with tangent terms EASE (null: zero tangents), or linear.
void SPLINE_TrackCubic(_SNV_VECTOR &OUT, const _SNV_KEYVECTOR *KEYS, const _SNV_VECTOR *EASE, int N, float FRAME);
void SPLINE_TrackLinear(_SNV_VECTOR &OUT, const _SNV_KEYVECTOR *KEYS, int N, float FRAME);
