// orv_pack: writes, lists and extracts "QVPK" packs.
//
//   orv_pack create [--store GLOB]... PACK (-l LISTFILE | -d DIR)
//   orv_pack list PACK
//   orv_pack extract PACK OUTDIR
//   orv_pack cat PACK NAME
//
// LISTFILE lines are "name in pack|path", optionally followed by "|store"; blank lines and lines
// starting with '#' are skipped. -d packs every regular file below DIR under its relative path,
// in byte order of the names. Entries are compressed unless stored by "|store" or --store; empty
// files are always stored (an empty block cannot be read back). The same input gives the same
// bytes: records follow the input order and nothing time- or host-dependent is written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fileio.h"
#include "common/pack.h"

namespace fs = std::filesystem;
using namespace orvtool;

namespace {

[[noreturn]] void fail(const std::string &msg)
{
    throw PackError(msg);
}

int usage()
{
    std::fprintf(stderr, "usage: orv_pack create [--store GLOB]... PACK (-l LISTFILE | -d DIR)\n"
                         "       orv_pack list PACK\n"
                         "       orv_pack extract PACK OUTDIR\n"
                         "       orv_pack cat PACK NAME\n");
    return 2;
}

int list(const std::string &path)
{
    PackFile p = packLoad(path);
    for (const auto &e : p.entries) {
        bool z = e.rec.flags & PK_FLAG_COMPRESSED;
        uint32_t orig = z ? pkGet32(p.bytes.data() + e.rec.offset) : e.rec.size;
        std::printf("%10u %10u %c %s\n", orig, e.rec.size, z ? 'z' : '-', e.name.c_str());
    }
    return 0;
}

// Pack names come from the file, so one must never lead outside the output directory.
bool safeRelative(const std::string &name)
{
    if (name.empty() || name[0] == '/')
        return false;
    fs::path p(name);
    for (const auto &part : p)
        if (part == ".." || part == ".")
            return false;
    return true;
}

int extract(const std::string &path, const std::string &outdir)
{
    PackFile p = packLoad(path);
    int skipped = 0;
    for (const auto &e : p.entries) {
        std::string rel = e.name;
        std::replace(rel.begin(), rel.end(), '\\', '/');
        if (!safeRelative(rel) || rel.back() == '/') {
            std::fprintf(stderr, "orv_pack: skipping entry '%s': not a safe file name\n", e.name.c_str());
            skipped++;
            continue;
        }
        fs::path dst = fs::path(outdir) / rel;
        std::error_code ec;
        fs::create_directories(dst.parent_path(), ec);
        if (ec)
            fail("cannot create " + dst.parent_path().string() + ": " + ec.message());
        std::vector<uint8_t> data = packEntryData(p, e);
        if (!orvtool::writeFile(dst.string(), data.data(), data.size()))
            fail("cannot write " + dst.string());
    }
    return skipped ? 1 : 0;
}

int cat(const std::string &path, const std::string &name)
{
    PackFile p = packLoad(path);
    for (const auto &e : p.entries) {
        if (e.name != name)
            continue;
        std::vector<uint8_t> data = packEntryData(p, e);
        if (!data.empty() && std::fwrite(data.data(), 1, data.size(), stdout) != data.size())
            fail("write failed");
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    fail(path + ": no entry '" + name + "'");
}

int run(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    std::string cmd = argv[1];
    if (cmd == "list" && argc == 3)
        return list(argv[2]);
    if (cmd == "extract" && argc == 4)
        return extract(argv[2], argv[3]);
    if (cmd == "cat" && argc == 4)
        return cat(argv[2], argv[3]);
    if (cmd != "create")
        return usage();

    std::vector<std::string> globs;
    std::string pack, listfile, dir;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--store" && i + 1 < argc)
            globs.push_back(argv[++i]);
        else if (a == "-l" && i + 1 < argc)
            listfile = argv[++i];
        else if (a == "-d" && i + 1 < argc)
            dir = argv[++i];
        else if (pack.empty() && !a.empty() && a[0] != '-')
            pack = a;
        else
            return usage();
    }
    if (pack.empty() || listfile.empty() == dir.empty())
        return usage();
    packCreate(pack, listfile.empty() ? packReadTree(dir) : packReadList(listfile), globs);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const PackError &e) {
        std::fprintf(stderr, "orv_pack: %s\n", e.what());
        return 1;
    }
}
