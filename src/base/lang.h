// Phrase files: translatable texts looked up by id. A line reads `ID = "phrase"`; '#' starts a comment
// wherever it stands, so a phrase holds no '#', '=' or '"'. Ids have no spaces and at most SYS_LANG_ID_MAX
// characters.
#pragma once
#include <cstdint>

#include "base/file.h"

struct SYS_List_t;

struct SYS_Lang_t {
    uint32_t crc;  // CRC-32 of id (0 for the empty id)
    char *id;
    char *value;
};

enum { SYS_LANG_ID_MAX = 63 };

// Loads the phrase file name from the program directory: a list of SYS_Lang_t in the file's line order,
// released with SYS_LangDestroy. Null with SYS_ERR_NOTFOUND (no such file), SYS_ERR_OPEN (it does not open),
// SYS_ERR_NOMEM or SYS_ERR_ARG (null name); null with no error for a file without phrases.
SYS_List_t *SYS_LangSetFile(const char *name);

// The loader's reading part: the phrase list of the lines of the open file f, errors as above.
SYS_List_t *SYS_LangRead(SYS_FILE_P f);

// The phrase of the id name (it belongs to the list), or name itself when the list has none;
// null with SYS_ERR_ARG for a null list or name.
const char *SYS_LangGetPhrase(SYS_List_t *list, const char *name);

// Releases the list and its phrases. 0, or -1 with SYS_ERR_ARG for the empty (null) list.
int SYS_LangDestroy(SYS_List_t *list);
