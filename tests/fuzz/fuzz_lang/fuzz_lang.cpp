// The phrase loader on any text: ids and phrases obey the line rules, a lookup finds the first phrase of an id,
// and destroying the list gives back every block the loader took.
#include <cstdint>
#include <cstring>

#include "base/file.h"
#include "base/lang.h"
#include "base/list.h"
#include "base/mem.h"
#include "base/z.h"
#include "fuzz_input.h"

// The first item of the list with this id.
static const SYS_Lang_t *FirstWithId(SYS_List_t *list, const char *id)
{
    for (SYS_List_t *l = list; l; l = l->next)
        if (!strcmp(static_cast<const SYS_Lang_t *>(l->data)->id, id))
            return static_cast<const SYS_Lang_t *>(l->data);
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int blocks = SYS_MemBlocks();
    SYS_FILE_P f = SYS_FileOpen(FuzzInputPath(data, size), SYS_FILE_TEXT);
    if (!f)
        __builtin_trap();
    SYS_List_t *list = SYS_LangRead(f);
    SYS_FileClose(f);

    int items = 0;
    for (SYS_List_t *l = list; l; l = l->next, items++) {
        const SYS_Lang_t *item = static_cast<const SYS_Lang_t *>(l->data);
        size_t n = strlen(item->id);
        if (n > SYS_LANG_ID_MAX || item->id[strcspn(item->id, " =#")] || item->value[strcspn(item->value, "\"=#")])
            __builtin_trap();
        if (item->crc != (n ? SYS_ZCrc32(item->id, uint32_t(n)) : 0u))
            __builtin_trap();
        // Lookups are quadratic in the list; the first items are enough to check them.
        if (items < 64 && SYS_LangGetPhrase(list, item->id) != FirstWithId(list, item->id)->value)
            __builtin_trap();
    }
    static const char absent[] = "no id has spaces";
    if (list && SYS_LangGetPhrase(list, absent) != absent)
        __builtin_trap();
    // A node, an item, its id and its phrase per line.
    if (SYS_MemBlocks() != blocks + 4 * items)
        __builtin_trap();
    if (list && SYS_LangDestroy(list) != 0)
        __builtin_trap();
    if (SYS_MemBlocks() != blocks)
        __builtin_trap();
    return 0;
}
