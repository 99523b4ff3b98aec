// The player's scene: a small animated set, its settings text file and its pictures.
#pragma once
#include <string>

#include "scene/scene.h"

// Builds the set in memory (derived data included). False when memory runs out.
bool buildStage(_SNV_SCENE &S);
// Writes the set's pictures (PNG) into dir; dies on a write error.
void makeStageTextures(const std::string &dir);
