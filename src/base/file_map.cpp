// Names mapped to other files, asked before every other backend: a creator's working copies of
// content that otherwise comes from a pack. Reading only; a name opened for writing skips the map.
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file_backend.h"
#include "base/log.h"

namespace {

struct MapState {
    std::vector<std::string> names, paths;  // one path per name
    std::vector<std::string> dirs;          // flat folders, searched after the names, first added first
};
MapState map;

bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only plain names map into a folder: a name with a folder part or ".." could leave it.
bool flat_name(const char *name)
{
    return *name && !strchr(name, '/') && !strchr(name, '\\') && strcmp(name, ".") && strcmp(name, "..");
}

// The file NAME reads from, or "" when the map has none.
std::string map_path(const char *name)
{
    if (!name)
        return {};
    // A mapped file that is not there now leaves the name to the pack.
    for (size_t i = 0; i < map.names.size(); i++)
        if (SYS_FileEntrySame(map.names[i].c_str(), name))
            return is_file(map.paths[i]) ? map.paths[i] : std::string();
    if (!flat_name(name))
        return {};
    for (const std::string &d : map.dirs) {
        std::string p = d + "/" + name;
        if (is_file(p))
            return p;
    }
    return {};
}

int map_exist(const char *name)
{
    return map_path(name).empty() ? -1 : 0;
}

int map_size(const char *name)
{
    const std::string p = map_path(name);
    if (p.empty()) {
        errSetLastError(SYS_ERR_NOTFOUND);
        return -1;
    }
    return SYS_FileStatSize(p.c_str());
}

int map_open(SYS_FILE_P f)
{
    std::string p = map_path(f->name);
    if (p.empty()) {
        errSetLastError(SYS_ERR_NOTFOUND);
        return -1;
    }
    SYS_DBG(2 * DBG.dbg_file, "file-map", "[SYS_FileOpen_map] open : %s -> %s\n", f->name, p.c_str());
    char *name = f->name;
    f->name = p.data();
    const int rc = SYS_FileOpen_reg(f);
    f->name = name;
    return rc;
}

int map_seek(SYS_FILE_P f, int pos)
{
    return SYS_FileHandler_reg.seek(f, pos);
}
int map_read(SYS_FILE_P f, void *b, int n)
{
    return SYS_FileHandler_reg.read(f, b, n);
}
char *map_getstr(SYS_FILE_P f, char *s, int n)
{
    return SYS_FileHandler_reg.getstr(f, s, n);
}
int map_putstr(SYS_FILE_P f, const char *s)
{
    return SYS_FileHandler_reg.putstr(f, s);
}
int map_write(SYS_FILE_P f, const void *b, int n)
{
    return SYS_FileHandler_reg.write(f, b, n);
}
int map_eof(SYS_FILE_P f)
{
    return SYS_FileHandler_reg.eof(f);
}
int map_tell(SYS_FILE_P f)
{
    return SYS_FileHandler_reg.tell(f);
}
int map_close(SYS_FILE_P f)
{
    return SYS_FileHandler_reg.close(f);
}

}  // namespace

const SYS_FileHandler_t SYS_FileHandler_map = {
    "Name map handler", nullptr, map_open, map_seek,  map_read,  map_getstr, map_putstr,
    map_write,          map_eof, map_tell, map_close, map_exist, map_size,
};

int SYS_FileMapName(const char *name, const char *path)
{
    errClear();
    if (!name || !*name || !path || !*path) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    try {
        for (size_t i = 0; i < map.names.size(); i++)
            if (SYS_FileEntrySame(map.names[i].c_str(), name)) {
                map.paths[i] = path;
                return 0;
            }
        map.names.emplace_back(name);
        map.paths.emplace_back(path);
    } catch (const std::bad_alloc &) {
        map.names.resize(map.paths.size());
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    return 0;
}

int SYS_FileMapDir(const char *dir)
{
    errClear();
    struct stat st;
    if (!dir || !*dir || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
        errSetLastErrorEx(SYS_ERR_NOTFOUND, dir ? dir : "");
        return -1;
    }
    try {
        std::string d = dir;
        while (d.size() > 1 && d.back() == '/')
            d.pop_back();
        map.dirs.push_back(d);
    } catch (const std::bad_alloc &) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    return 0;
}

int SYS_FileMapPath(const char *name, char *buf, int size)
{
    const std::string p = map_path(name);
    if (p.empty() || !buf || size < 1 || p.size() >= (size_t)size)
        return -1;
    memcpy(buf, p.c_str(), p.size() + 1);
    return 0;
}

void SYS_FileDone_map(void)
{
    map = MapState{};
}
