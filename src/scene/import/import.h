// Scene import: the 3D files the Open Asset Import Library reads (glTF, OBJ, COLLADA, FBX, 3DS, PLY,
// STL, ...) turned into a scene record with its textures, ready to save, pack or play.
// The result is Z up, fitted into about ten units, lit and with a camera track whatever the file held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene.h"

struct aiScene;

// A texture the scene names: the bytes of a file our image loader reads, under NAME.
struct IMPORT_IMAGE {
    std::string NAME;
    std::vector<uint8_t> DATA;
};

struct IMPORT_OPTIONS {
    float FPS = 30;                                // scene frames a second the tracks are sampled at
    std::string PREFIX = "import";                 // texture names start with it (a safe file-name part)
    void (*PROGRESS)(const char *LINE) = nullptr;  // progress lines of long imports, when set
    int UPAXIS = 0;     // the file's up axis when it does not say: 1 Y (the library's own), 2 Z; 0 by the format
    int TIMEOUT = 300;  // seconds the isolated import may take before it is ended (0: no limit)
};

struct IMPORT_RESULT {
    std::vector<IMPORT_IMAGE> IMAGES;
    std::vector<std::string> WARNINGS;
    std::string ERROR;  // why the import failed
};

// Reads PATH with the library and converts it into SCENE (released first). True, or false with
// R.ERROR and SCENE empty. Textures beside the file are read from PATH's folder.
bool IMPORT_File(const char *PATH, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE, IMPORT_RESULT &R);
// The same from a file image in memory; HINT is the format's file extension ("glb", "obj").
bool IMPORT_Memory(const void *DATA, size_t SIZE, const char *HINT, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE,
                   IMPORT_RESULT &R);
// IMPORT_File in a child process, so that a crash of the library on a hostile file is reported as a
// failed import instead of ending the caller, and one that hangs ends after O.TIMEOUT seconds. The
// scene and images come back through a pipe.
bool IMPORT_FileIsolated(const char *PATH, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE, IMPORT_RESULT &R);

// The conversion alone, from the library's scene. DIR is the folder external textures are read from
// (empty: none are read).
bool IMPORT_Convert(const aiScene &AI, const std::string &DIR, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE,
                    IMPORT_RESULT &R);

// True when NAME's extension is not our scene format's: such files go through the import.
bool IMPORT_IsForeign(const char *NAME);
// A safe file-name part from PATH's base name without its extension ("my model.glb" -> "my_model").
std::string IMPORT_BaseName(const char *PATH);
