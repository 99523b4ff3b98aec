// Entries of "QVPK" packs. Every length and offset taken from a pack is checked against the
// pack's real size before use; a pack that lies is refused with error 12.
#include <cstring>

#include "base/error.h"
#include "base/file_backend.h"
#include "base/list.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/pack_format.h"
#include "base/z.h"

// Each node holds a SYS_PackList_t. pack_pack adds new packs at the head, so pack_find asks newer
// packs first, and an entry name in a later pack hides the same name in earlier ones.
// SYS_PackNewest returns the head.
static SYS_List_t *pack_list;  // SYS_PackList_t, newest first

// One open handle on an entry: handles keep their own position and share the entry's data.
struct pack_open_t {
    // The entry's loaded data is shared by all handles on it, counted by its refs.
    SYS_PackEntry_t *entry;
    // This handle's read offset into entry->buffer. pack_read and pack_seek keep it within
    // buffer_size.
    uint32_t pos;
};

static int pack_fail(int code)
{
    errSetLastError(code);
    return -1;
}

// Reads exactly size bytes at pos of the pack file.
static bool pack_read_at(SYS_FILE_P f, uint32_t pos, void *buf, uint32_t size)
{
    if (pos > INT32_MAX || size > INT32_MAX)
        return false;
    return SYS_FileSeek(f, int(pos)) == 0 && SYS_FileRead(f, buf, int(size)) == int(size);
}

// Frees names, table and record only. It neither closes p->hnd nor frees entry buffers: pack_pack
// closes the file itself, and SYS_FileDone_pack frees buffers first.
static void pack_free(SYS_PackList_t **pp)
{
    SYS_PackList_t *p = *pp;
    if (!p)
        return;
    for (int i = 0; i < p->nr; i++)
        SYS_MemFree(&p->entries[i].name);
    SYS_MemFree(&p->entries);
    SYS_MemFree(&p->name);
    SYS_MemFree(pp);
}

// Fills the entry table from the decoded catalogue; an error code, or 0.
static int pack_fill(SYS_PackList_t *p, const uint8_t *cat, size_t cat_len, uint64_t file_size)
{
    SYS_DBG(2 * DBG.dbg_file, "file-pack", " - files:\n");
    size_t pos = 0;
    for (int i = 0; i < p->nr; i++) {
        pkRecord r;
        if (!pkNextRecord(cat, cat_len, &pos, file_size, &r))
            return SYS_ERR_FORMAT;
        SYS_PackEntry_t *e = &p->entries[i];
        e->size = r.size;
        e->pack_offset = r.offset;
        e->flags = r.flags;
        e->original_size = r.size;
        e->name = static_cast<char *>(SYS_MemGet(size_t(r.name_len) + 1, "pack: name"));
        if (!e->name)
            return SYS_ERR_NOMEM;
        memcpy(e->name, r.name, r.name_len);
        if (r.flags & PK_FLAG_COMPRESSED) {
            uint8_t usize[4];
            if (!pack_read_at(p->hnd, r.offset, usize, 4))
                return SYS_ERR_FORMAT;
            e->original_size = pkGet32(usize);
        }
        SYS_DBG(2 * DBG.dbg_file, "file-pack", "    - %s\n", e->name);
    }
    return 0;
}

// Reads and decodes the catalogue block; an error code, or 0.
static int pack_catalogue(SYS_PackList_t *p, const pkHeader *h, uint64_t file_size)
{
    size_t cat_len = size_t(file_size - h->offset);
    uint8_t *raw = static_cast<uint8_t *>(SYS_MemGet(cat_len, "pack: catalogue"));
    if (!raw)
        return SYS_ERR_NOMEM;
    if (!pack_read_at(p->hnd, h->offset, raw, uint32_t(cat_len))) {
        SYS_MemFree(&raw);
        return SYS_ERR_FORMAT;
    }
    void *cat = nullptr;
    uint32_t len = 0;
    int code = 0;
    // The uncompress error is taken from the last error before raw is freed.
    if (SYS_ZUncompressEx(raw, cat_len, &cat, &len) != 0)
        code = errGetLastError();
    SYS_MemFree(&raw);
    if (code)
        return code;
    // An entry count larger than pkMaxEntries allows for len decoded bytes is refused before the
    // table is allocated. A count of zero leaves entries null and nr 0.
    if (h->entries > pkMaxEntries(len)) {
        code = SYS_ERR_FORMAT;
    } else if (h->entries) {
        p->entries =
            static_cast<SYS_PackEntry_t *>(SYS_MemGet(sizeof(SYS_PackEntry_t) * size_t(h->entries), "pack: entries"));
        // nr is set before filling, so that on failure pack_free walks the allocated table.
        p->nr = p->entries ? int(h->entries) : 0;
        code = p->entries ? pack_fill(p, static_cast<uint8_t *>(cat), len, file_size) : SYS_ERR_NOMEM;
    }
    SYS_MemFree(&cat);
    return code;
}

// The pack is opened through the file layer itself, so it can come from the map, a plain file, a
// mapped tree or an earlier pack. Its handle stays open in p->hnd for the pack's lifetime.
static int pack_pack(const char *name)
{
    if (!name)
        return pack_fail(SYS_ERR_ARG);
    if (SYS_FileExist(name) != 0)
        return pack_fail(SYS_ERR_NOTFOUND);
    SYS_FILE_P f = SYS_FileOpen(name, 0);
    if (!f)
        return pack_fail(errGetLastError());
    uint8_t head[PK_HEADER_SIZE];
    int got = SYS_FileRead(f, head, PK_HEADER_SIZE);
    pkHeader h;
    // An unknown size (-1) is passed to pkParseHeader as 0, and a failed read as 0 bytes.
    uint64_t file_size = f->size < 0 ? 0 : uint64_t(f->size);
    pkStatus st = pkParseHeader(head, got < 0 ? 0 : size_t(got), file_size, &h);
    if (st != PK_OK) {
        SYS_FileClose(f);
        // PK_EMPTY_CATALOGUE becomes SYS_ERR_NOMEM, and every other status becomes SYS_ERR_FORMAT.
        return pack_fail(st == PK_EMPTY_CATALOGUE ? SYS_ERR_NOMEM : SYS_ERR_FORMAT);
    }
    SYS_DBG(2 * DBG.dbg_file, "file-pack", "%s\n", name);
    SYS_DBG(2 * DBG.dbg_file, "file-pack", " - number of entries: %d\n", int(h.entries));
    SYS_DBG(2 * DBG.dbg_file, "file-pack", " - catalog's offset: %u\n", h.offset);

    SYS_PackList_t *p = static_cast<SYS_PackList_t *>(SYS_MemGet(sizeof(SYS_PackList_t), "pack"));
    // The code starts as SYS_ERR_NOMEM, so a failed record allocation falls through to the cleanup
    // below.
    int code = SYS_ERR_NOMEM;
    if (p) {
        p->hnd = f;
        p->name = SYS_StrDup(name);
        code = p->name ? pack_catalogue(p, &h, file_size) : SYS_ERR_NOMEM;
    }
    SYS_List_t *head_node = nullptr;
    // The list node is tried only after the catalogue succeeded. On any failure the record is
    // freed, the pack file is closed and pack_list is left unchanged.
    if (!code && !(head_node = SYS_ListAddFirst(pack_list, p)))
        code = SYS_ERR_NOMEM;
    if (code) {
        pack_free(&p);
        SYS_FileClose(f);
        return pack_fail(code);
    }
    pack_list = head_node;
    return 0;
}

static SYS_PackEntry_t *pack_find(const char *name, SYS_PackList_t **pack)
{
    for (SYS_List_t *n = pack_list; n; n = n->next) {
        SYS_PackList_t *p = static_cast<SYS_PackList_t *>(n->data);
        for (int i = 0; i < p->nr; i++) {
            if (SYS_FileEntrySame(p->entries[i].name, name)) {
                if (pack)
                    *pack = p;
                return &p->entries[i];
            }
        }
    }
    return nullptr;
}

// Clears the last error first. pack_find sets none, so a miss returns null with no error.
SYS_PackList_t *SYS_FindPack(const char *name)
{
    errClear();
    SYS_PackList_t *p = nullptr;
    if (!name || !pack_find(name, &p))
        return nullptr;
    return p;
}

SYS_PackList_t *SYS_PackNewest(void)
{
    return pack_list ? static_cast<SYS_PackList_t *>(pack_list->data) : nullptr;
}

static int pack_exist(const char *name)
{
    return pack_find(name, nullptr) ? 0 : pack_fail(SYS_ERR_NOTFOUND);
}

static int pack_size(const char *name)
{
    SYS_PackEntry_t *e = pack_find(name, nullptr);
    if (!e)
        return pack_fail(SYS_ERR_NOTFOUND);
    // A size above INT32_MAX gives -1 without setting an error.
    return e->original_size > INT32_MAX ? -1 : int(e->original_size);
}

// Brings the entry's whole data into memory; an error code, or 0.
static int pack_load(SYS_PackList_t *p, SYS_PackEntry_t *e)
{
    if (!(e->flags & PK_FLAG_COMPRESSED)) {
        e->buffer_size = e->size;
        if (!e->size)
            return 0;
        e->buffer = static_cast<uint8_t *>(SYS_MemGet(e->size, "pack: data"));
        if (!e->buffer)
            return SYS_ERR_NOMEM;
        if (!pack_read_at(p->hnd, e->pack_offset, e->buffer, e->size)) {
            SYS_MemFree(&e->buffer);
            return SYS_ERR_FORMAT;
        }
        return 0;
    }
    uint8_t *raw = static_cast<uint8_t *>(SYS_MemGet(e->size, "pack: block"));
    if (!raw)
        return SYS_ERR_NOMEM;
    int code = 0;
    void *out = nullptr;
    uint32_t len = 0;
    if (!pack_read_at(p->hnd, e->pack_offset, raw, e->size))
        code = SYS_ERR_FORMAT;
    else if (SYS_ZUncompressEx(raw, e->size, &out, &len) != 0)
        code = errGetLastError();
    SYS_MemFree(&raw);
    e->buffer = static_cast<uint8_t *>(out);
    e->buffer_size = len;
    return code;
}

// Read-only. The data is loaded by the first handle on an entry (refs 0) and shared by later ones.
// f->hnd is the pack's own file handle, shared by every entry.
static int pack_open(SYS_FILE_P f)
{
    if (f->type & (SYS_FILE_WRITE | SYS_FILE_APPEND))
        return pack_fail(SYS_ERR_NOBACKEND);
    SYS_PackList_t *p;
    SYS_PackEntry_t *e = pack_find(f->name, &p);
    if (!e)
        return pack_fail(SYS_ERR_NOTFOUND);
    pack_open_t *o = static_cast<pack_open_t *>(SYS_MemGet(sizeof(pack_open_t), "pack: handle"));
    if (!o)
        return pack_fail(SYS_ERR_NOMEM);
    if (e->refs == 0) {
        int code = pack_load(p, e);
        if (code) {
            SYS_MemFree(&o);
            return pack_fail(code);
        }
    }
    e->refs++;
    o->entry = e;
    f->param = o;
    f->hnd = p->hnd;
    // The size reported through SYS_FileHandleSize is the loaded length, or -1 above INT32_MAX.
    f->size = e->buffer_size > INT32_MAX ? -1 : int(e->buffer_size);
    return 0;
}

static pack_open_t *open_of(SYS_FILE_P f)
{
    return static_cast<pack_open_t *>(f->param);
}

// Copies the lesser of size and the bytes left. For example, with buffer_size 10, pos 8 and size
// 5, it copies 2 bytes and moves pos to 10; the next read returns 0.
static int pack_read(SYS_FILE_P f, void *buffer, int size)
{
    pack_open_t *o = open_of(f);
    uint32_t left = o->entry->buffer_size - o->pos;
    uint32_t n = uint32_t(size) < left ? uint32_t(size) : left;
    if (n)
        memcpy(buffer, o->entry->buffer + o->pos, n);
    o->pos += n;
    return int(n);
}

// Like the plain backend: one line, its line end removed.
static char *pack_getstr(SYS_FILE_P f, char *str, int size)
{
    pack_open_t *o = open_of(f);
    memset(str, 0, size_t(size));
    uint32_t left = o->entry->buffer_size - o->pos;
    uint32_t max = uint32_t(size - 1) < left ? uint32_t(size - 1) : left;
    const uint8_t *at = o->entry->buffer + o->pos;
    uint32_t len = 0;
    while (len < max) {
        str[len] = char(at[len]);
        if (at[len++] == '\n')
            break;
    }
    o->pos += len;
    if (!len)
        return nullptr;
    for (int i = 0; i < 2 && len > 0 && (str[len - 1] == '\r' || str[len - 1] == '\n'); i++)
        str[--len] = '\0';
    return str;
}

// A position past the end clamps to the last byte, not to the end. For example, with 10 bytes,
// seek 50 gives 9, while seek 10 stays 10. An empty entry gives 0.
static int pack_seek(SYS_FILE_P f, int pos)
{
    if (pos < 0)
        return pack_fail(SYS_ERR_ARG);
    pack_open_t *o = open_of(f);
    uint32_t n = o->entry->buffer_size;
    o->pos = uint32_t(pos) <= n ? uint32_t(pos) : (n ? n - 1 : 0);
    return 0;
}

static int pack_tell(SYS_FILE_P f)
{
    return int(open_of(f)->pos);
}

static int pack_eof(SYS_FILE_P f)
{
    pack_open_t *o = open_of(f);
    return o->pos >= o->entry->buffer_size ? 1 : 0;
}

static int pack_putstr(SYS_FILE_P, const char *)
{
    return pack_fail(SYS_ERR_NOBACKEND);
}

static int pack_write(SYS_FILE_P, const void *, int)
{
    return pack_fail(SYS_ERR_NOBACKEND);
}

// The last handle to close frees the shared data, so the next open reloads it from the pack.
// f->hnd is cleared because it is the pack's handle, which stays open in its SYS_PackList_t.
static int pack_close(SYS_FILE_P f)
{
    pack_open_t *o = open_of(f);
    if (o && --o->entry->refs == 0) {
        SYS_MemFree(&o->entry->buffer);
        o->entry->buffer_size = 0;
    }
    SYS_MemFree(&o);
    f->param = nullptr;
    f->hnd = nullptr;
    return 0;
}

const SYS_FileHandler_t SYS_FileHandler_pack = {
    "Pack handler", pack_pack, pack_open, pack_seek,  pack_read,  pack_getstr, pack_putstr,
    pack_write,     pack_eof,  pack_tell, pack_close, pack_exist, pack_size,
};

// Pack files were closed with every other handle; this releases the records.
void SYS_FileDone_pack(void)
{
    while (pack_list) {
        SYS_PackList_t *p = static_cast<SYS_PackList_t *>(pack_list->data);
        pack_list = SYS_ListDelItem(pack_list, p);
        // The buffers are freed here because pack_free releases only the names, the table and the
        // record.
        for (int i = 0; i < p->nr; i++)
            SYS_MemFree(&p->entries[i].buffer);
        pack_free(&p);
    }
}
