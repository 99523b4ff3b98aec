// Scene file: the chunked load and save, texts, and releasing a scene.
#include "scene/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/file.h"
#include "base/file_save.h"
#include "base/log.h"
#include "base/mem.h"
#include "scene/scene_fields.h"

// Bytes of one file element, indexed by data type; readChunk checks chunk sizes against count
// times this length, and the writer derives its size field the same way.
const int _SNV_DATALENGTH[CTCOUNT] = {1, 1, 2, 4, 4, 8, 12, 16, 256, 12, 16, 20, 64, 1};

static_assert(sizeof(_SNV_TEXT) == 256 && sizeof(_SNV_FACE) == 12 && sizeof(_SNV_KEYVECTOR) == 16 &&
                  sizeof(_SNV_KEYQUAT) == 20 && sizeof(_SNV_TEXTCOORD) == 8 && sizeof(_SNV_RGB) == 12 &&
                  sizeof(_SNV_MATRIX) == 64,
              "file elements are copied as they are in memory");

void SNV_TextSet(_SNV_TEXT &T, const char *S)
{
    // Clears the whole text so bytes past LEN are zero; a null S gives an empty text.
    T = _SNV_TEXT{};
    // Capped at the CH size; longer strings are cut, not rejected.
    size_t n = S ? strnlen(S, sizeof T.CH) : 0;
    memcpy(T.CH, S ? S : "", n);
    T.LEN = uint8_t(n);
}

const char *SNV_TextStr(const _SNV_TEXT &T, char *BUF)
{
    // BUF must hold LEN + 1 bytes; callers here pass 256, and CH needs no terminator of its own.
    memcpy(BUF, T.CH, T.LEN);
    BUF[T.LEN] = 0;
    return BUF;
}

// ---- releasing ----

static void freeObject(_SNV_OBJECT &o)
{
    SYS_MemFree(&o.STRIP);
    SYS_MemFree(&o.FACE);
    SYS_MemFree(&o.ORIG_FACE);
    SYS_MemFree(&o.VERTEX);
    SYS_MemFree(&o.TANGENT);
    SYS_MemFree(&o.BINORMAL);
    SYS_MemFree(&o.CVERTEX);
    SYS_MemFree(&o.TEXCOORD);
    SYS_MemFree(&o.VERTEXNORMAL);
    SYS_MemFree(&o.FACENORMAL);
    SYS_MemFree(&o.POSITION);
    SYS_MemFree(&o.ROTATE);
    SYS_MemFree(&o.SCALE);
    SYS_MemFree(&o.PLANE);
    SYS_MemFree(&o.NEIGHBOUR);
    SYS_MemFree(&o.LIGHTVISIBLE);
    SYS_MemFree(&o.CONTOUR);
    SYS_MemFree(&o.FACECENTER);
}

void SNV_Free(_SNV_SCENE &SCENE)
{
    // Per-object blocks are reached through OBJ, so they go before OBJ itself.
    for (int i = 0; SCENE.OBJ && i < SCENE.OBJECTS; i++)
        freeObject(SCENE.OBJ[i]);
    for (_SNV_LIGHT &l : SCENE.LIGHT)
        SYS_MemFree(&l.POSITION);
    SYS_MemFree(&SCENE.OBJ);
    SYS_MemFree(&SCENE.MATERIAL);
    SYS_MemFree(&SCENE.CAMPOSITION);
    SYS_MemFree(&SCENE.CAMTARGET);
    SYS_MemFree(&SCENE.CAMPOSEASE);
    SYS_MemFree(&SCENE.CAMTARGETEASE);
    SYS_MemFree(&SCENE.PARTICLE);
    SYS_MemFree(&SCENE.VOLUMEARRAY);
    SYS_MemFree(&SCENE.VOLUMEARRAYINDEX);
    SYS_MemFree(&SCENE.MAINDATA);
    // Resetting to a default scene lets the same scene be freed again, as the loader does before
    // and after reading.
    SCENE = _SNV_SCENE{};
}

// ---- loading ----

namespace {

struct Loader {
    _SNV_SCENE &S;
    const uint8_t *data;
    // size is the data length; pos is the next unread byte and never passes size, since every step
    // checks what is left first.
    size_t size, pos;
    const char *name;
    std::unordered_set<uint64_t> seen;  // (identifier, reference index) of every value stored
    // Elements loaded per array for each object, indexed by reference; sized when the object count
    // chunk arrives.
    std::vector<SnvArrayCounts> objCount;
    // The same counters for scene-level arrays and for each light.
    SnvArrayCounts sceneCount{}, lightCount[_SNV_LIGHTS]{};
    std::string cut{};  // why the file ends inside a chunk; empty while it does not
};

uint32_t u32(const uint8_t *p)
{
    // Little-endian: bytes 01 02 00 00 give 0x0201 = 513.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The record a chunk's value belongs to, or null (logged) when its reference index is outside the
// records loaded so far.
unsigned char *target(Loader &L, const SnvField &f, int32_t ref, int id)
{
    _SNV_SCENE &S = L.S;
    switch (f.scope) {
    // Scene values ignore the reference index.
    case SNV_SCENE: return reinterpret_cast<unsigned char *>(&S);
    case SNV_MATERIAL:
        // Material and object records exist only after their count chunk, so a value chunk
        // arriving earlier is skipped.
        if (S.MATERIAL && ref >= 0 && ref < S.MATERIALS)
            return reinterpret_cast<unsigned char *>(&S.MATERIAL[ref]);
        break;
    case SNV_OBJECT:
        if (S.OBJ && ref >= 0 && ref < S.OBJECTS)
            return reinterpret_cast<unsigned char *>(&S.OBJ[ref]);
        break;
    case SNV_LIGHT:
        // Lights are a fixed array and need no count chunk.
        if (ref >= 0 && ref < _SNV_LIGHTS)
            return reinterpret_cast<unsigned char *>(&S.LIGHT[ref]);
        break;
    }
    SYS_DbgPrintf(1, "[snv] chunk %d: reference index %d has no record; skipped\n", id, ref);
    return nullptr;
}

SnvArrayCounts *countsOf(Loader &L, const SnvField &f, int32_t ref)
{
    switch (f.scope) {
    // ref was checked by target, and objCount has one entry per object.
    case SNV_OBJECT: return &L.objCount[size_t(ref)];
    case SNV_LIGHT: return &L.lightCount[ref];
    default: return &L.sceneCount;
    }
}

// Allocates the material or object array for a count chunk.
bool storeRecords(Loader &L, int id, int32_t n)
{
    _SNV_SCENE &S = L.S;
    int32_t limit = id == CDMATERIALS ? _SNV_MAXMATERIALS : _SNV_MAXOBJECTS;
    if (n < 0 || n > limit) {
        SYS_DbgPrintf(1, "[snv] chunk %d: count %d out of range 0..%d; skipped\n", id, n, limit);
        return false;
    }
    char sname[256], info[300];
    SNV_TextStr(S.NAME, sname);
    if (id == CDMATERIALS) {
        snprintf(info, sizeof info, "%s materials", sname);
        // A count of 0 leaves the array null; a failed allocation leaves the count at 0 and
        // reports failure, so the chunk is not marked seen.
        S.MATERIAL = n ? (_SNV_MATERIAL *)SYS_MemGet(size_t(n) * sizeof(_SNV_MATERIAL), info) : nullptr;
        S.MATERIALS = S.MATERIAL ? n : 0;
        return S.MATERIAL || !n;
    }
    snprintf(info, sizeof info, "%s objects", sname);
    S.OBJ = n ? (_SNV_OBJECT *)SYS_MemGet(size_t(n) * sizeof(_SNV_OBJECT), info) : nullptr;
    S.OBJECTS = S.OBJ ? n : 0;
    // Fresh zero counters, one per object, for the arrays that follow.
    L.objCount.assign(size_t(S.OBJECTS), SnvArrayCounts{});
    return S.OBJ || !n;
}

bool storeArray(Loader &L, const SnvField &f, unsigned char *rec, int32_t ref, uint32_t count, const uint8_t *src)
{
    const SnvArrayDef &a = SNV_ARRAYS[f.arr];
    // Checked before allocating, so a large count in a file never asks for a large block.
    if (count > uint32_t(_SNV_MAXELEMENTS)) {
        SYS_DbgPrintf(1, "[snv] chunk %d: %u elements, at most %d; skipped\n", f.id, count, _SNV_MAXELEMENTS);
        return false;
    }
    // Nothing is allocated for an empty array; the field and its loaded count stay as they were.
    if (count == 0)
        return true;
    char sname[256], oname[256], info[600];
    SNV_TextStr(L.S.NAME, sname);
    // Block names are "<scene><suffix>" or "<scene> <owner><suffix>", the owner's name read at the
    // definition's nameOffset.
    if (f.scope == SNV_SCENE)
        snprintf(info, sizeof info, "%s%s", sname, a.suffix);
    else
        snprintf(info, sizeof info, "%s %s%s", sname, SNV_TextStr(*(const _SNV_TEXT *)(rec + a.nameOffset), oname),
                 a.suffix);
    unsigned char *dst = (unsigned char *)SYS_MemGet(size_t(count) * a.memSize, info);
    if (!dst) {
        SYS_DbgPrintf(1, "[snv] chunk %d: no memory for %u elements; skipped\n", f.id, count);
        return false;
    }
    size_t fileSize = size_t(_SNV_DATALENGTH[f.type]);
    // Equal sizes copy the whole run at once; otherwise the loop below spaces elements by memSize.
    if (a.memSize == fileSize) {
        memcpy(dst, src, size_t(count) * fileSize);
    } else {
        // Three floats in the file, a four-float vector in memory.
        for (uint32_t i = 0; i < count; i++)
            memcpy(dst + size_t(i) * a.memSize, src + size_t(i) * fileSize, fileSize);
    }
    // The pointer is stored by bytes because the table knows the field only by offset, not by
    // type.
    memcpy(rec + f.offset, &dst, sizeof dst);
    (*countsOf(L, f, ref))[f.arr] = int32_t(count);
    return true;
}

// Stores one chunk's data by its identifier; the data has already been checked against its size.
void store(Loader &L, int type, int id, uint32_t count, int32_t ref, const uint8_t *src)
{
    // The table decides scope, kind and expected type for each identifier.
    const SnvField *f = SNV_FieldOf(id);
    if (!f) {
        SYS_DbgPrintf(1, "[snv] chunk %d has no field; dropped\n", id);
        return;
    }
    // The type byte from the head must equal the table's, since the sizes copied below come from
    // it.
    if (type != f->type) {
        SYS_DbgPrintf(1, "[snv] chunk %d: data type %d, expected %d; skipped\n", id, type, f->type);
        return;
    }
    // Only array kinds may carry more than one element.
    if (f->kind != SNV_ARRAY && count != 1) {
        SYS_DbgPrintf(1, "[snv] chunk %d: %u elements for a single value; skipped\n", id, count);
        return;
    }
    // Forcing ref to 0 makes repeated scene chunks share one seen key whatever index they carry.
    if (f->scope == SNV_SCENE)
        ref = 0;
    unsigned char *rec = target(L, *f, ref, id);
    if (!rec)
        return;
    // Identifier in the high 32 bits, record in the low: id 33 for record 2 gives 33 << 32 | 2.
    uint64_t key = uint64_t(uint32_t(id)) << 32 | uint32_t(ref);
    // The first stored value for an identifier and record wins; later ones are dropped.
    if (L.seen.count(key)) {
        SYS_DbgPrintf(1, "[snv] chunk %d (record %d) appears again; skipped\n", id, ref);
        return;
    }
    int32_t v = 0;
    switch (f->kind) {
    case SNV_RECORDS:
        // Reads the first 4 bytes; readChunk already matched the data size to the type's length.
        memcpy(&v, src, 4);
        if (!storeRecords(L, id, v))
            return;
        break;
    case SNV_COUNT:
        memcpy(&v, src, 4);
        if (v < 0) {
            SYS_DbgPrintf(1, "[snv] chunk %d: negative count %d; skipped\n", id, v);
            return;
        }
        memcpy(rec + f->offset, &v, 4);
        break;
    case SNV_BOOL: {
        // Any non-zero byte becomes true, stored as a real bool.
        bool b = src[0] != 0;
        memcpy(rec + f->offset, &b, 1);
        break;
    }
    // Copies one file element's length, which may cover only the first bytes of a larger field.
    case SNV_VALUE: memcpy(rec + f->offset, src, size_t(_SNV_DATALENGTH[type])); break;
    case SNV_ARRAY:
        if (!storeArray(L, *f, rec, ref, count, src))
            return;
        break;
    }
    // Only stored values are marked, so a rejected chunk does not block a later valid one with the
    // same identifier and record.
    L.seen.insert(key);
}

// Notes that the file ends inside chunk ID: the chunks before it are no whole scene.
bool cutOff(Loader &L, int id, const char *part, size_t have, size_t need)
{
    char why[160];
    // have and need count bytes of that part; for the head they include its 4 marker bytes.
    snprintf(why, sizeof why, "the file ends inside chunk %d's %s (%zu of %zu bytes)", id, part, have, need);
    L.cut = why;
    return false;
}

// Reads the chunk whose head starts at L.pos - 4. False when the file ends inside it.
bool readChunk(Loader &L, int type, int id)
{
    // The rest of the head is count, size, packed size and reference index, 4 bytes each; with 10
    // bytes left the message says 14 of 20.
    if (L.size - L.pos < 16)
        return cutOff(L, id, "head", L.size - L.pos + 4, 20);
    const uint8_t *h = L.data + L.pos;
    uint32_t count = u32(h), chunkSize = u32(h + 4), packed = u32(h + 8);
    // The reference index is signed; negative values fail the record lookup.
    int32_t ref = int32_t(u32(h + 12));
    L.pos += 16;
    size_t left = L.size - L.pos;
    // A packed chunk is skipped by its packed size; its stated size is not used.
    if (packed) {
        // No compression method exists for chunk data: its bytes are passed over.
        if (packed > left)
            return cutOff(L, id, "packed data", left, packed);
        SYS_DbgPrintf(1, "[snv] chunk %d: packed data skipped\n", id);
        L.pos += packed;
        return true;
    }
    if (chunkSize > left)
        return cutOff(L, id, "data", left, chunkSize);
    const uint8_t *src = L.data + L.pos;
    L.pos += chunkSize;
    // An unknown type is still consumed by its stated size, so reading continues at the next
    // chunk.
    if (type >= CTCOUNT) {
        SYS_DbgPrintf(1, "[snv] chunk %d: unknown data type %d; skipped\n", id, type);
        return true;
    }
    // Computed in 64 bits so a large count cannot wrap; 3 elements of 12 bytes must state 36. A
    // mismatch skips only this chunk.
    if (uint64_t(_SNV_DATALENGTH[type]) * count != chunkSize) {
        SYS_DbgPrintf(1, "Chunk size corruption !\n");
        return true;
    }
    store(L, type, id, count, ref, src);
    return true;
}

// The chunk loop; false when the file ends inside a chunk (L.cut says where).
bool readChunks(Loader &L, int *chunks)
{
    // Markers are only looked for at pos, which moves 4 bytes at a time or past a whole chunk, so
    // chunk data is never scanned for markers.
    while (L.size - L.pos >= 4) {
        const uint8_t *p = L.data + L.pos;
        L.pos += 4;
        // Anything but a chunk head is passed over in steps of 4 bytes.
        if (p[0] != 'K' || p[1] != 'Z')
            continue;
        // Counts every head found, including chunks later skipped.
        ++*chunks;
        // Type and identifier are one byte each in the head.
        if (!readChunk(L, p[2], p[3]))
            return false;
    }
    // Fewer than 4 bytes left: stray bytes, unless they are the start of a chunk head.
    const size_t rest = L.size - L.pos;
    const uint8_t *p = L.data + L.pos;
    // With 1 to 3 bytes left, a lone 'K' or 'K' followed by 'Z' counts as a cut head; 'KX' is
    // stray bytes.
    if (rest > 0 && p[0] == 'K' && (rest < 2 || p[1] == 'Z')) {
        L.cut = "the file ends inside a chunk head (" + std::to_string(rest) + " of 20 bytes)";
        return false;
    }
    return true;
}

// Logs why the load failed and hands the reason to the caller.
int failed(const char *name, const std::string &why, std::string *WHY)
{
    // WHY may be null; the log line is written in either case.
    SYS_DbgPrintf(1, "[snv] %s: %s; not loaded\n", name, why.c_str());
    if (WHY)
        *WHY = why;
    return -1;
}

// A count never exceeds the elements its array holds; an array shorter than its count is dropped.
int32_t clampCount(int32_t count, int32_t loaded, const char *what, const char *owner)
{
    // A stated 100 with 80 loaded becomes 80; a smaller stated count is kept.
    if (count > loaded) {
        SYS_DbgPrintf(1, "[snv] %s: %d %s, %d loaded\n", owner, count, what, loaded);
        return loaded;
    }
    return count;
}

template <class T>
void dropShort(T *&array, int32_t loaded, int32_t need, const char *what, const char *owner)
{
    // An optional array shorter than its count is freed as a whole, not truncated.
    if (array && loaded < need) {
        SYS_DbgPrintf(1, "[snv] %s: %s for %d of %d elements; dropped\n", owner, what, loaded, need);
        SYS_MemFree(&array);
    }
}

void reconcileObject(_SNV_OBJECT &o, const SnvArrayCounts &n)
{
    char owner[256];
    SNV_TextStr(o.NAME, owner);
    // Counts are clamped first, so the optional arrays below are measured against the reduced
    // counts: with 80 vertices loaded, 90 texture coordinates suffice.
    o.VERTICES = clampCount(o.VERTICES, n[SNV_A_VERTEX], "vertices", owner);
    o.FACES = clampCount(o.FACES, n[SNV_A_FACE], "faces", owner);
    o.STRIPLENGTH = clampCount(o.STRIPLENGTH, n[SNV_A_STRIP], "strip indices", owner);
    o.POSKEYS = clampCount(o.POSKEYS, n[SNV_A_POSITION], "position keys", owner);
    o.ROTKEYS = clampCount(o.ROTKEYS, n[SNV_A_ROTATE], "rotation keys", owner);
    o.SCALEKEYS = clampCount(o.SCALEKEYS, n[SNV_A_SCALE], "scale keys", owner);
    dropShort(o.CVERTEX, n[SNV_A_CVERTEX], o.VERTICES, "vertex colours", owner);
    dropShort(o.TEXCOORD, n[SNV_A_TEXCOORD], o.VERTICES, "texture coordinates", owner);
    dropShort(o.VERTEXNORMAL, n[SNV_A_VERTEXNORMAL], o.VERTICES, "vertex normals", owner);
    dropShort(o.ORIG_FACE, n[SNV_A_ORIGFACE], o.FACES, "original faces", owner);
    dropShort(o.NEIGHBOUR, n[SNV_A_NEIGHBOUR], o.FACES, "connectivity", owner);
    // Flags that promise an array the object lacks would make the renderer read nothing as data.
    if (o.VERTICES > 0) {
        if (o.COLOR && !o.CVERTEX)
            o.COLOR = false;
        if (o.TEXTURE && !o.TEXCOORD)
            o.TEXTURE = false;
        if (o.NORMALS && !o.VERTEXNORMAL)
            o.NORMALS = false;
    }
}

void reconcile(Loader &L)
{
    _SNV_SCENE &S = L.S;
    // objCount has one entry per object, sized with OBJECTS in storeRecords.
    for (int i = 0; i < S.OBJECTS; i++)
        reconcileObject(S.OBJ[i], L.objCount[size_t(i)]);
    for (int i = 0; i < _SNV_LIGHTS; i++) {
        char owner[256];
        _SNV_LIGHT &l = S.LIGHT[i];
        l.POSKEYS = clampCount(l.POSKEYS, L.lightCount[i][SNV_A_LIGHTPOS], "position keys", SNV_TextStr(l.NAME, owner));
    }
    S.CAMPOSKEYS = clampCount(S.CAMPOSKEYS, L.sceneCount[SNV_A_CAMPOS], "keys", "camera position");
    S.CAMTARGETKEYS = clampCount(S.CAMTARGETKEYS, L.sceneCount[SNV_A_CAMTARGET], "keys", "camera target");
    // Every material's TEXTURETYPE becomes 24, replacing whatever the file stored.
    for (int i = 0; i < S.MATERIALS; i++)
        S.MATERIAL[i].TEXTURETYPE = 24;
}

}  // namespace

int SNV_LoadMemory(_SNV_SCENE &SCENE, const void *DATA, size_t SIZE, const char *NAME, std::string *WHY)
{
    // The target is emptied first, so a failed load leaves it empty too.
    SNV_Free(SCENE);
    // A null DATA is read as empty data, which then fails as having no chunks.
    Loader L{SCENE, static_cast<const uint8_t *>(DATA), DATA ? SIZE : 0, 0, NAME ? NAME : "", {}, {}};
    int chunks = 0;
    // The chunks before a cut are no whole scene: a cut-off file loads nothing.
    if (!readChunks(L, &chunks)) {
        SNV_Free(SCENE);
        return failed(L.name, L.cut, WHY);
    }
    // Empty input, or input without chunk markers, is a failure.
    if (!chunks)
        return failed(L.name, "no chunks", WHY);
    // Counts are matched to loaded arrays before deriving, since the derive loops index arrays by
    // them.
    reconcile(L);
    // SNV_Derive frees the scene itself on failure.
    if (SNV_Derive(SCENE) != 0)
        return failed(L.name, "out of memory for the derived data", WHY);
    return 0;
}

int _SNV_LOAD(_SNV_SCENE &SCENE, const char *NAME, std::string *WHY)
{
    SNV_Free(SCENE);
    // A null name is treated as an empty one for logging and opening.
    if (!NAME)
        NAME = "";
    SYS_DbgPrintf(1, "[snv] load: %s\n", NAME);
    SYS_FILE_P f = SYS_FileOpen(NAME, 0);
    if (!f) {
        SYS_DbgPrintf(1, "File (%s) not found.\n", NAME);
        if (WHY)
            *WHY = "not found";
        return -1;
    }
    int size = 0;
    uint8_t *image = static_cast<uint8_t *>(SYS_FileReadAll(f, &size, NAME));
    if (!image)
        return failed(NAME, "read failed", WHY);
    int rc = SNV_LoadMemory(SCENE, image, size_t(size), NAME, WHY);
    // Every value the loader keeps was copied out of the image, so the image is released after
    // loading.
    SYS_MemFree(&image);
    return rc;
}

// ---- saving ----

namespace {

struct Writer {
    std::vector<uint8_t> &out;

    static void put32(uint8_t *p, uint32_t v)
    {
        // Little-endian, the layout u32 reads.
        for (int i = 0; i < 4; i++)
            p[i] = uint8_t(v >> (8 * i));
    }

    void head(int type, int id, uint32_t count, int32_t ref)
    {
        size_t at = out.size();
        // Twenty bytes: marker, type, identifier, then count, data size, packed size and reference
        // index, at the offsets readChunk reads after the first 4.
        out.resize(at + 20);
        uint8_t *p = out.data() + at;
        p[0] = 'K';
        p[1] = 'Z';
        p[2] = uint8_t(type);
        p[3] = uint8_t(id);
        put32(p + 4, count);
        // The size is always length times count, the equality the loader checks.
        put32(p + 8, uint32_t(_SNV_DATALENGTH[type]) * count);
        put32(p + 12, 0);  // stored as is
        put32(p + 16, uint32_t(ref));
    }

    void bytes(const void *p, size_t n)
    {
        const uint8_t *b = static_cast<const uint8_t *>(p);
        out.insert(out.end(), b, b + n);
    }

    // A single value of the record REC.
    void value(int id, const void *rec, int32_t ref)
    {
        // Precondition: SNV_FieldOf must return a field for every identifier passed here.
        const SnvField &f = *SNV_FieldOf(id);
        const unsigned char *src = static_cast<const unsigned char *>(rec) + f.offset;
        head(f.type, id, 1, ref);
        // Bools are written as exactly 0 or 1.
        if (f.kind == SNV_BOOL) {
            bool b;
            memcpy(&b, src, 1);
            out.push_back(b ? 1 : 0);
        } else {
            bytes(src, size_t(_SNV_DATALENGTH[f.type]));
        }
    }

    // An array of the record REC with COUNT elements, written only when it exists.
    void array(int id, const void *rec, int32_t count, int32_t ref)
    {
        const SnvField &f = *SNV_FieldOf(id);
        const SnvArrayDef &a = SNV_ARRAYS[f.arr];
        const unsigned char *base;
        memcpy(&base, static_cast<const unsigned char *>(rec) + f.offset, sizeof base);
        // A missing or empty array writes no chunk, which the loader reads as no elements.
        if (!base || count <= 0)
            return;
        head(f.type, id, uint32_t(count), ref);
        size_t fileSize = size_t(_SNV_DATALENGTH[f.type]);
        for (int32_t i = 0; i < count; i++)
            bytes(base + size_t(i) * a.memSize, fileSize);
    }
};

int32_t chunkCount(const _SNV_SCENE &S)
{
    // The loader's chunk loop runs to the end of the data and never reads this number.
    int32_t n = 12 + 22 * S.MATERIALS + (S.CAMPOSKEYS > 0) + (S.CAMTARGETKEYS > 0);
    for (int i = 0; i < S.OBJECTS; i++) {
        const _SNV_OBJECT &o = S.OBJ[i];
        n += 33 + o.COLOR + o.TEXTURE + 2 * o.NORMALS + (o.POSKEYS > 0) + (o.ROTKEYS > 0) + (o.SCALEKEYS > 0);
    }
    for (const _SNV_LIGHT &l : S.LIGHT)
        n += 7 + (l.POSKEYS > 0);
    return n;
}

// Value identifiers written for every material, object and light, in this order; each must resolve
// in SNV_FieldOf.
const int MATERIAL_CHUNKS[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 92, 93, 94, 21,
                               22, 23, 24, 25, 26, 82, 27, 28, 29, 30, 31, 32};
const int OBJECT_CHUNKS[] = {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 88, 89, 83, 47,
                             48, 49, 91, 95, 96, 97, 98, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69};
const int LIGHT_CHUNKS[] = {72, 73, 74, 75, 76, 77, 78};

void saveObject(Writer &w, const _SNV_OBJECT &o, int32_t i)
{
    // Values first, then arrays; on load the object record already exists because CDOBJECTS
    // precedes all object chunks.
    for (int id : OBJECT_CHUNKS)
        w.value(id, &o, i);
    w.array(CDOBJECTSTRIP, &o, o.STRIPLENGTH, i);
    w.array(CDOBJECTVERTEX, &o, o.VERTICES, i);
    w.array(CDOBJECTFACE, &o, o.FACES, i);
    // Original faces and connectivity are written with the face count, so the loader's dropShort
    // keeps them only if that many arrive.
    w.array(CDOBJECTORIGINALFACE, &o, o.FACES, i);
    w.array(CDOBJECTNEIGHBOURS, &o, o.FACES, i);
    // Optional arrays follow their flags; reconcile clears a flag whose array is missing.
    if (o.COLOR)
        w.array(CDOBJECTVERTEXCOLOR, &o, o.VERTICES, i);
    if (o.TEXTURE)
        w.array(CDOBJECTTEXCOORDS, &o, o.VERTICES, i);
    if (o.NORMALS)
        w.array(CDOBJECTVERTEXNORMALS, &o, o.VERTICES, i);
    w.array(CDOBJECTPOSITIONS, &o, o.POSKEYS, i);
    w.array(CDOBJECTROTATIONS, &o, o.ROTKEYS, i);
    w.array(CDOBJECTSCALES, &o, o.SCALEKEYS, i);
}

}  // namespace

void SNV_SaveMemory(const _SNV_SCENE &S, std::vector<uint8_t> &OUT)
{
    OUT.clear();
    Writer w{OUT};
    // A copy, so the header values below change without touching S; its pointers are only read.
    _SNV_SCENE head = S;
    head.NUMOFCHUNKS = chunkCount(S);
    // Files are always written as 1.2, so reloading keeps the stored connectivity unless faces are
    // dropped.
    head.MAJORVERSION = 1;
    head.MINORVERSION = 2;
    // Counts come before any per-record chunk, because the loader skips record values whose array
    // is not allocated yet.
    for (int id : {CDNUMOFCHUNKS, CDMAJORVERSION, CDMINORVERSION, CDSCENENAME, CDFRAMES, CDMATERIALS, CDOBJECTS,
                   CDCAMERAFOV, CDCAMERANEAR, CDCAMERAFAR, CDCAMERAPOSITIONKEYNUM, CDCAMERATARGETKEYNUM,
                   CDSCENEDRAWDISTANCE, CDSHADOWMODULATION})
        w.value(id, &head, 0);
    for (int32_t i = 0; S.MATERIAL && i < S.MATERIALS; i++)
        for (int id : MATERIAL_CHUNKS)
            w.value(id, &S.MATERIAL[i], i);
    for (int32_t i = 0; S.OBJ && i < S.OBJECTS; i++)
        saveObject(w, S.OBJ[i], i);
    w.array(CDCAMERAPOSITIONS, &S, S.CAMPOSKEYS, 0);
    w.array(CDCAMERATARGETPOSITIONS, &S, S.CAMTARGETKEYS, 0);
    // All _SNV_LIGHTS lights are written.
    for (int32_t i = 0; i < _SNV_LIGHTS; i++) {
        for (int id : LIGHT_CHUNKS)
            w.value(id, &S.LIGHT[i], i);
        w.array(CDLIGHTPOSITIONS, &S.LIGHT[i], S.LIGHT[i].POSKEYS, i);
    }
}

int _SNV_SAVE(const _SNV_SCENE &SCENE, const char *NAME)
{
    // An empty name fails before anything is built.
    if (!NAME || !*NAME) {
        SYS_DbgPrintf(1, "[snv] save: no file name\n");
        return -1;
    }
    SYS_DbgPrintf(1, "[snv] save: %s\n", NAME);
    std::vector<uint8_t> image;
    SNV_SaveMemory(SCENE, image);
    // SYS_FileSave returns 0 on success; otherwise SYS_FileSaveWhy gives the reason.
    if (SYS_FileSave(NAME, image.data(), image.size()) == 0)
        return 0;
    SYS_DbgPrintf(1, "[snv] save: cannot write %s\n", SYS_FileSaveWhy());
    return -1;
}
