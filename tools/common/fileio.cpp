/*
 * Whole-file helpers for the content tools. Writes go through SYS_FileSave and print its reason on
 * failure. Reads append 64 KiB chunks to a vector until end of file. joinPath builds paths, and
 * die ends the process with status 1.
 */
#include "common/fileio.h"

#include <cstdio>
#include <cstdlib>

#include "base/file_save.h"

namespace orvtool {

bool writeFile(const std::string &path, const void *data, size_t size)
{
    // Never a truncated file for the pack: the old one stays until the new one is whole.
    if (SYS_FileSave(path.c_str(), data, size) == 0)
        return true;
    std::fprintf(stderr, "cannot write %s\n", SYS_FileSaveWhy());
    return false;
}

bool readFile(const std::string &path, std::vector<uint8_t> &out)
{
    out.clear();
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at end of file and on error, so ferror decides which one ended the
    // loop.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void die(const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

std::string joinPath(const std::string &dir, const std::string &name)
{
    // An empty dir gives the bare name, and a trailing slash is not doubled: "out/" and "a" give
    // "out/a".
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

}  // namespace orvtool
