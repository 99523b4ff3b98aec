// The fields the scene file's value identifiers fill: one table shared by the reader and the writer,
// so the two cannot disagree on a type or a place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scene/scene.h"

enum SnvScope : uint8_t { SNV_SCENE, SNV_MATERIAL, SNV_OBJECT, SNV_LIGHT };

enum SnvKind : uint8_t {
    SNV_VALUE,    // element bytes copied over the field's first bytes
    SNV_COUNT,    // int32 that may not be negative
    SNV_BOOL,     // one byte, any non-zero is true
    SNV_RECORDS,  // material or object count: allocates their array
    SNV_ARRAY,    // allocates an array of the chunk's elements
};

// The arrays a chunk fills, for counting loaded elements.
enum SnvArray : uint8_t {
    SNV_A_STRIP,
    SNV_A_VERTEX,
    SNV_A_FACE,
    SNV_A_ORIGFACE,
    SNV_A_CVERTEX,
    SNV_A_TEXCOORD,
    SNV_A_VERTEXNORMAL,
    SNV_A_POSITION,
    SNV_A_ROTATE,
    SNV_A_SCALE,
    SNV_A_NEIGHBOUR,
    SNV_A_CAMPOS,
    SNV_A_CAMTARGET,
    SNV_A_LIGHTPOS,
    SNV_A_COUNT,
};
using SnvArrayCounts = std::array<int32_t, SNV_A_COUNT>;

struct SnvField {
    uint8_t id, type;
    SnvScope scope;
    SnvKind kind;
    size_t offset;  // of the field, or of the array pointer
    SnvArray arr;   // SNV_ARRAY only
    size_t size;    // of the field (a pointer for arrays)
};

struct SnvArrayDef {
    size_t memSize;     // bytes of one element in memory (file elements may be narrower)
    size_t nameOffset;  // of the owner's NAME, for naming the block
    const char *suffix;
};

extern const SnvArrayDef SNV_ARRAYS[SNV_A_COUNT];

// The field of a value identifier, or null for identifiers without one.
const SnvField *SNV_FieldOf(int id);
