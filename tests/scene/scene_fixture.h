// A scratch directory, and the chunks of a scene file image taken
// apart and put together again for damaged-file cases.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/mem.h"
#include "scratch_dir.h"
#include "read_file.h"
#include "sample_scene.h"
#include "scene/scene.h"

using Bytes = std::vector<uint8_t>;

// One chunk of a file image: where it starts, how long it is, and its head.
struct ChunkAt {
    size_t off, len;
    int type, id;
    uint32_t count, size;
    int32_t ref;
};

inline uint32_t LoadU32(const Bytes &b, size_t off)
{
    uint32_t v;
    memcpy(&v, b.data() + off, 4);
    return v;
}

inline void StoreU32(Bytes &b, size_t off, uint32_t v)
{
    memcpy(b.data() + off, &v, 4);
}

// The chunks of a well-formed image, in file order.
inline std::vector<ChunkAt> ChunksOf(const Bytes &image)
{
    std::vector<ChunkAt> out;
    for (size_t off = 0; off + 20 <= image.size();) {
        ChunkAt c{off,
                  20 + LoadU32(image, off + 8),
                  image[off + 2],
                  image[off + 3],
                  LoadU32(image, off + 4),
                  LoadU32(image, off + 8),
                  int32_t(LoadU32(image, off + 16))};
        out.push_back(c);
        off += c.len;
    }
    return out;
}

// A chunk made by hand.
inline Bytes Chunk(int type, int id, uint32_t count, int32_t ref, const Bytes &data, uint32_t packed = 0)
{
    Bytes b = {'K', 'Z', uint8_t(type), uint8_t(id)};
    b.resize(20);
    StoreU32(b, 4, count);
    StoreU32(b, 8, uint32_t(data.size()));
    StoreU32(b, 12, packed);
    StoreU32(b, 16, uint32_t(ref));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes IntData(int32_t v)
{
    Bytes b(4);
    memcpy(b.data(), &v, 4);
    return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A scratch working directory; the file layer is closed before it goes.
class SceneDir : public ScratchTest {
protected:
    SceneDir() : ScratchTest("orv_scene_") {}
    void TearDown() override
    {
        SYS_FileDone();
        ScratchTest::TearDown();
    }

    static Bytes get(const std::string &name) { return ReadBytes(name); }
};
