/*
 * Turns phrase-file lines into a list of SYS_Lang_t items, each holding an id, its phrase and the
 * id's CRC-32, and finds phrases in that list. SYS_LangSetFile resolves the name in the program
 * directory, opens it, and lets SYS_LangRead parse each line through lang_parse. Lookups compare
 * the CRC before the id. SYS_LangDestroy frees the items and then the nodes, and any allocation
 * failure while reading drops the whole partial list.
 */
#include "base/lang.h"

#include <cstring>

#include "base/error.h"
#include "base/list.h"
#include "base/log.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/str.h"
#include "base/z.h"

enum { LANG_LINE_BUFFER = 4096 };

static uint32_t lang_crc(const char *id, size_t len)
{
    // The empty id gets 0 without calling the CRC routine.
    return len ? SYS_ZCrc32(id, uint32_t(len)) : 0;
}

static void lang_item_free(SYS_Lang_t *item)
{
    if (!item)
        return;
    SYS_MemFree(&item->id);
    SYS_MemFree(&item->value);
    SYS_MemFree(&item);
}

// A new item from one line, changed in place. Null with *skip set for a line that holds no phrase; null
// without it when memory ran out.
static SYS_Lang_t *lang_parse(char *line, bool *skip)
{
    *skip = true;
    if (!*line)
        return nullptr;
    SYS_TrimLeft(line);
    SYS_StrSwap(line, '#', '\0');
    if (!*line)
        return nullptr;
    // The id ends at the first '=' or space, so for HELLO = "Hi" id_len is 5.
    size_t id_len = strcspn(line, "= ");
    if (id_len > SYS_LANG_ID_MAX) {
        SYS_DBG(1, "lang", "id longer than %d characters, line skipped: '%.32s...'\n", SYS_LANG_ID_MAX, line);
        return nullptr;
    }
    // The phrase lies after the first quote of the text between the first '=' and the next one.
    const char *phrase = "";
    if (char *eq = strchr(line, '=')) {
        char *field_end = eq + 1 + strcspn(eq + 1, "=");
        char *quote = static_cast<char *>(memchr(eq + 1, '"', size_t(field_end - (eq + 1))));
        if (quote) {
            // In that example the phrase runs from after the first quote to the next quote or '=',
            // and is cut there, giving Hi. A line with no '=', or no quote in the first field,
            // gets the empty phrase.
            quote[1 + strcspn(quote + 1, "\"=")] = '\0';
            phrase = quote + 1;
        }
    }
    // The id is cut only now, because cutting at an '=' earlier would hide that '=' from the
    // strchr above.
    line[id_len] = '\0';
    *skip = false;
    SYS_Lang_t *item = static_cast<SYS_Lang_t *>(SYS_MemGet(sizeof(SYS_Lang_t), "SYS_LangSetFile: new item"));
    if (!item)
        return nullptr;
    item->id = SYS_StrDup(line);
    item->value = SYS_StrDup(phrase);
    if (!item->id || !item->value) {
        lang_item_free(item);
        return nullptr;
    }
    item->crc = lang_crc(item->id, id_len);
    return item;
}

SYS_List_t *SYS_LangRead(SYS_FILE_P f)
{
    errClear();
    if (!f) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    char *buffer = static_cast<char *>(SYS_MemGet(LANG_LINE_BUFFER, "SYS_LangSetFile: temp buffer"));
    if (!buffer) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    SYS_List_t *list = nullptr, *tail = nullptr;
    int count = 0;
    bool failed = false;
    while (!failed && SYS_FileGetStr(f, buffer, LANG_LINE_BUFFER)) {
        bool skip;
        SYS_Lang_t *item = lang_parse(buffer, &skip);
        if (skip)
            continue;
        // Appending after the last node keeps loading linear in the number of lines.
        SYS_List_t *head = item ? SYS_ListAddLast(tail, item) : nullptr;
        if (!head) {
            lang_item_free(item);
            failed = true;
            break;
        }
        if (!list)
            list = head;
        tail = tail ? tail->next : head;
        count++;
    }
    SYS_MemFree(&buffer);
    if (failed) {
        SYS_LangDestroy(list);
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    SYS_DBG(2, "lang", "...added %d items.\n", count);
    errClear();
    return list;
}

SYS_List_t *SYS_LangSetFile(const char *name)
{
    errClear();
    if (!name) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    char *path = SYS_PathGet(SYS_PATH_PROGRAM, name);
    if (!path)
        return nullptr;  // SYS_ERR_NOMEM
    errClear();
    SYS_DBG(2, "lang", "language file: %s...\n", path);
    if (SYS_FileExist(path) != 0) {
        SYS_MemFree(&path);
        SYS_DBG(2, "lang", "...not found.\n");
        errSetLastError(SYS_ERR_NOTFOUND);
        return nullptr;
    }
    SYS_FILE_P f = SYS_FileOpen(path, SYS_FILE_TEXT);
    SYS_MemFree(&path);
    if (!f) {
        SYS_DBG(2, "lang", "...open error.\n");
        errSetLastError(SYS_ERR_OPEN);
        return nullptr;
    }
    SYS_List_t *list = SYS_LangRead(f);
    // The read's error is taken before the close and set again after it, so the caller sees the
    // read's outcome rather than the close's.
    int code = errGetLastError();
    SYS_FileClose(f);
    if (code)
        errSetLastError(code);
    return list;
}

const char *SYS_LangGetPhrase(SYS_List_t *list, const char *name)
{
    errClear();
    if (!list || !name) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    size_t len = strlen(name);
    // Ids longer than SYS_LANG_ID_MAX are never stored, so they go straight to the not-found path.
    if (len <= SYS_LANG_ID_MAX) {
        uint32_t crc = lang_crc(name, len);
        // The CRC picks the candidates; the id decides, so two ids with the same CRC keep their own phrases.
        for (SYS_List_t *l = list; l; l = l->next) {
            const SYS_Lang_t *item = static_cast<const SYS_Lang_t *>(l->data);
            if (!item || item->crc != crc || strcmp(item->id, name) != 0)
                continue;
            if (item->value)
                return item->value;
            break;
        }
    }
    SYS_DBG(2, "lang", "unknown phrase: '%s'\n", name);
    // An unknown id comes back as the phrase itself, so the caller still has text to show.
    return name;
}

int SYS_LangDestroy(SYS_List_t *list)
{
    errClear();
    for (SYS_List_t *l = list; l; l = l->next) {
        lang_item_free(static_cast<SYS_Lang_t *>(l->data));
        l->data = nullptr;
    }
    // Items are freed first and the nodes after them; a null list yields -1 with SYS_ERR_ARG from
    // SYS_ListRemove.
    return SYS_ListRemove(list);
}
