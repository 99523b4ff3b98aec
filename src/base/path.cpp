#include "base/path.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error.h"
#include "base/mem.h"
#include "base/switches.h"

static const char *home_base = ".orvelle";

void SYS_PathSetHomeBase(const char *name)
{
    home_base = name;
}

// The program directory from the executable's real path, so a start through PATH or from elsewhere
// still finds it; the stored program path only when that fails.
static std::string program_dir(void)
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p;
    if (n > 0) {
        p.assign(buf, (size_t)n);
    } else {
        const char *a0 = SYS_CfgArgv(0);
        p = a0 ? a0 : "";
    }
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return p.substr(0, slash);
}

static std::string home_dir(void)
{
    static const char *const vars[] = {"HOME", "HOMEDRIVE", "HOMEPATH", "USERPROFILE"};
    for (const char *v : vars) {
        const char *h = getenv(v);
        if (!h)
            continue;
        if (!strcmp(h, "/") || !strcmp(h, "\\"))
            break;  // a bare root is no home, and no other variable is tried
        return h;
    }
    return program_dir();
}

// The user's configuration folder: XDG_CONFIG_HOME when it is an absolute path (a relative one is to be
// ignored), else home/.config.
static std::string config_home(const std::string &home)
{
    const char *xdg = getenv("XDG_CONFIG_HOME");
    return (xdg && xdg[0] == '/') ? std::string(xdg) : home + "/.config";
}

// The program's own folder in it, named after the home base without its leading dots (".orvelle": "orvelle").
static std::string config_dir(const std::string &home)
{
    std::string dir = config_home(home), base = home_base ? home_base : "";
    base.erase(0, base.find_first_not_of('.'));
    return base.empty() ? dir : dir + '/' + base;
}

// XDG_DESKTOP_DIR from user-dirs.dirs, with $HOME expanded; else home/Desktop.
static std::string desktop_dir(const std::string &home)
{
    std::string conf = config_home(home);
    std::string result = home + "/Desktop";
    FILE *f = fopen((conf + "/user-dirs.dirs").c_str(), "r");
    if (!f)
        return result;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        const char *p = line + strspn(line, " \t");
        if (strncmp(p, "XDG_DESKTOP_DIR=", 16) != 0)
            continue;
        std::string v = p + 16;
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' '))
            v.pop_back();
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0)
            v = home + v.substr(5);
        if (!v.empty())
            result = v;
    }
    fclose(f);
    return result;
}

static std::string temp_dir(void)
{
    for (const char *v : {"TEMP", "TMPDIR"}) {
        const char *t = getenv(v);
        if (t && *t)
            return t;
    }
    return "/tmp";
}

char *SYS_PathGet(int where, const char *name)
{
    errClear();
    if (!name)
        name = "";
    std::string home = home_dir(), r;
    switch (where) {
    case SYS_PATH_NONE: return nullptr;
    case SYS_PATH_PROGRAM: r = program_dir() + '/' + name; break;
    case SYS_PATH_HOME: r = home + '/' + name; break;
    case SYS_PATH_CONFIG: r = config_dir(home) + '/' + name; break;
    case SYS_PATH_DESKTOP: r = desktop_dir(home) + '/' + name; break;
    case SYS_PATH_TEMP: r = temp_dir() + '/' + name; break;
    case SYS_PATH_DATA: r = program_dir() + "/" ORV_DATA_FROM_PROGRAM "/" + name; break;
    default: errSetLastError(SYS_ERR_ARG); return nullptr;
    }
    for (char &c : r)
        if (c == '\\')
            c = '/';
    char *out = SYS_StrDup(r.c_str());
    if (!out)
        errSetLastError(SYS_ERR_NOMEM);
    return out;
}

int SYS_MkDir(const char *dir)
{
    if (!dir || !*dir)
        return 1;
    if (mkdir(dir, 0777) == 0)
        return 0;
    if (errno != ENOENT && errno != ENOTDIR)
        return 1;
    const char *cut = strrchr(dir, '/');
    if (!cut || cut == dir)
        return 1;
    std::string parent(dir, (size_t)(cut - dir));
    if (SYS_MkDir(parent.c_str()) != 0)
        return 1;
    return mkdir(dir, 0777) == 0 ? 0 : 1;
}
