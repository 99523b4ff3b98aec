// What the import's units share: the textures a conversion gathers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/import/import.h"

struct aiScene;

// The textures of one conversion: each source (an embedded texture or a file) once, under its name.
struct IMPORT_TEXTURES {
    const aiScene *AI = nullptr;
    std::string DIR;  // external textures are read from here; empty: none are
    std::map<std::string, std::string> BYSOURCE;
    std::string CHECKER;  // the name of the checker texture once one was needed
};

// The scene's name for the texture the material calls PATH, its image added to R.IMAGES once. A
// texture that is missing or in a format our loader does not read gives a warning and the checker.
std::string IMPORT_Texture(IMPORT_TEXTURES &T, const std::string &PATH, const IMPORT_OPTIONS &O, IMPORT_RESULT &R);
// An uncompressed 32-bit TGA file of W x H pixels, B, G, R, A each, top row first.
std::vector<uint8_t> IMPORT_Tga(int W, int H, const uint8_t *BGRA);
