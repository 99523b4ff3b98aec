// sceneconv IN OUT.snv [-cfg OUT.cfg] [-pack OUT.dat] [-fps N]: a model of any format the import
// reads turned into our scene file, its textures beside it, and with -cfg its settings text file.
// -pack puts the scene, its textures, the settings text file and the player's effect shaders and
// noise.png (from the player's pack, scene.dat beside this program) into one pack.
// Exit status 1 for a file that cannot be read, converted or written, 2 for bad usage.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/switch_check.h"
#include "common/fileio.h"
#include "common/pack.h"
#include "scene/import/import.h"

namespace fs = std::filesystem;
using namespace orvtool;

namespace {

const char kUsage[] = "usage: sceneconv IN OUT.snv [-cfg OUT.cfg] [-pack OUT.dat] [-fps N]\n";

// The switches as "--help" and the manual page show them.
const SYS_Switch_t SWITCHES[] = {
    {nullptr, 0, nullptr, "Switches"},
    {"cfg", 1, "OUT.cfg", "also write the scene's settings as a text file"},
    {"pack", 1, "OUT.dat", "also pack the scene, its textures, its settings and the player's effect shaders"},
    {"fps", 1, "N", "animation frames per second of the scene, 1 to 1000 (default 30)"},
    {"help", 0, nullptr, "this text"},
    {"-help", 0, nullptr, nullptr},
    {"h", 0, nullptr, nullptr},
    {"-version", 0, nullptr, "the program's version"},
};

void help(const char *prog)
{
    std::printf("Usage: %s IN OUT.snv [-cfg OUT.cfg] [-pack OUT.dat] [-fps N]\n\n"
                "Turns a model of any format the import reads (glTF, OBJ, COLLADA, FBX, ...) into a scene file\n"
                "of the scene player, its textures beside it.\n",
                prog);
    SYS_SwitchUsage(stdout, SWITCHES, int(sizeof SWITCHES / sizeof SWITCHES[0]));
}

struct Options {
    std::string in, out, cfg, pack;
    float fps = 30;
};

int usage(const std::string &why)
{
    std::fprintf(stderr, "sceneconv: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// Switches may come before, between or after the two plain arguments, and a repeated switch
// overwrites the earlier value. A lone "-" counts as a plain argument, because only words longer
// than one character that start with a dash are taken as switches.
bool parse(int argc, char **argv, Options &o, std::string &why)
{
    std::vector<std::string> plain;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](std::string &out) {
            // A missing or empty next argument is refused. Otherwise the next argument is consumed
            // by advancing i, even when it starts with a dash: "-fps -5" takes "-5", which the
            // range check below then rejects.
            if (i + 1 >= argc || !*argv[i + 1])
                return why = a + " needs a value", false;
            out = argv[++i];
            return true;
        };
        std::string fps;
        if (a == "-cfg") {
            if (!value(o.cfg))
                return false;
        } else if (a == "-pack") {
            if (!value(o.pack))
                return false;
        } else if (a == "-fps") {
            if (!value(fps))
                return false;
            char *end = nullptr;
            o.fps = std::strtof(fps.c_str(), &end);
            // Three checks apply. A leftover character after the number, as in "30x", fails. A NaN
            // would pass both range comparisons, so isfinite is needed to reject "nan" and "inf".
            // "24.5" passes and becomes 24.5.
            if (*end || !std::isfinite(o.fps) || o.fps < 1 || o.fps > 1000)
                return why = "-fps needs a number from 1 to 1000", false;
        } else if (a.size() > 1 && a[0] == '-') {
            return why = "unknown switch " + a, false;
        } else {
            plain.push_back(a);
        }
    }
    // Both "sceneconv a.gltf" and three plain arguments end here with status 2.
    if (plain.size() != 2)
        return why = "needs an input model and an output scene file", false;
    o.in = plain[0];
    o.out = plain[1];
    return true;
}

// This is handed to the import as its progress callback. The flush shows each line at once, even
// when standard output is piped.
void progress(const char *line)
{
    std::printf("sceneconv: %s\n", line);
    std::fflush(stdout);
}

// The player's pack beside this program, else in the working folder, else in the installed data folder.
std::string playerPack()
{
    // readlink does not end the path with a NUL, so one byte is kept free for the terminator
    // written below. When readlink fails it returns -1, which skips this step.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        fs::path beside = fs::path(self).parent_path() / "scene.dat";
        if (fs::exists(beside))
            return beside.string();
    }
    if (fs::exists("scene.dat"))
        return "scene.dat";
    // An empty result means no pack was found anywhere. effectFiles turns that into a PackError.
    char *data = SYS_PathGet(SYS_PATH_DATA, "scene.dat");
    std::string installed = data && fs::exists(data) ? data : "";
    SYS_MemFree(&data);
    return installed;
}

// The effects' shaders and the occlusion noise, as the player's pack holds them.
std::vector<PackInput> effectFiles()
{
    std::string from = playerPack();
    if (from.empty())
        throw PackError("the player's pack scene.dat (effect shaders, noise.png) is not beside sceneconv");
    PackFile p = packLoad(from);
    std::vector<PackInput> out;
    for (const PackEntry &e : p.entries) {
        const std::string &n = e.name;
        // Only names longer than the bare extension count. noise.png gets the same flag that
        // convert sets for .png and .jpg textures.
        bool shader = n.size() > 5 && (n.ends_with(".vert") || n.ends_with(".frag"));
        if (shader || n == "noise.png")
            out.push_back({n, "", n == "noise.png", packEntryData(p, e)});
    }
    return out;
}

// The scene is serialised to memory and dumped as settings text before SNV_Free, and its counts
// are copied out for the final report. After that, only these copies are used.
int convert(const Options &o)
{
    IMPORT_OPTIONS io;
    io.FPS = o.fps;
    io.PREFIX = IMPORT_BaseName(o.out.c_str());
    io.PROGRESS = progress;
    _SNV_SCENE scene{};
    IMPORT_RESULT r;
    // Warnings are printed on success as well as on failure, and always before the error.
    bool ok = IMPORT_FileIsolated(o.in.c_str(), io, scene, r);
    for (const std::string &w : r.WARNINGS)
        std::fprintf(stderr, "sceneconv: warning: %s\n", w.c_str());
    if (!ok) {
        std::fprintf(stderr, "sceneconv: %s: %s\n", o.in.c_str(), r.ERROR.c_str());
        return 1;
    }
    std::vector<uint8_t> snv;
    SNV_SaveMemory(scene, snv);
    std::vector<char> cfg;
    SNV_DumpCfgText(scene, cfg);
    int objects = scene.OBJECTS, frames = scene.FRAMES;
    SNV_Free(scene);
    // Textures go into the output's folder. With "out/s.snv", texture "t.png" becomes "out/t.png".
    // With plain "s.snv" the folder is empty, so "t.png" is written in the working folder.
    const fs::path dir = fs::path(o.out).parent_path();
    bool written = writeFile(o.out, snv.data(), snv.size());
    for (const IMPORT_IMAGE &i : r.IMAGES)
        written = written && writeFile((dir / i.NAME).string(), i.DATA.data(), i.DATA.size());
    if (!o.cfg.empty())
        written = written && writeFile(o.cfg, cfg.data(), cfg.size());
    if (!written) {
        std::fprintf(stderr, "sceneconv: %s: cannot write the scene or its textures\n", o.out.c_str());
        return 1;
    }
    if (!o.pack.empty()) {
        std::vector<PackInput> items;
        items.push_back({fs::path(o.out).filename().string(), "", false, snv});
        // The settings text is always packed, even without -cfg. It is named after -cfg's file
        // name, else after the output's name with .cfg, so "out/s.snv" gives "s.cfg".
        std::string cfgName =
            fs::path(o.cfg.empty() ? fs::path(o.out).replace_extension(".cfg") : fs::path(o.cfg)).filename().string();
        items.push_back({cfgName, "", false, std::vector<uint8_t>(cfg.begin(), cfg.end())});
        for (const IMPORT_IMAGE &i : r.IMAGES)
            items.push_back({i.NAME, "", i.NAME.ends_with(".png") || i.NAME.ends_with(".jpg"), i.DATA});
        // effectFiles can throw a PackError here, after the scene and its textures are already on
        // disk.
        for (PackInput &e : effectFiles())
            items.push_back(std::move(e));
        packCreate(o.pack, std::move(items), {});
    }
    // Without -pack both trailing strings are empty, so the line ends at the frame count.
    std::printf("sceneconv: %s: %d objects, %zu textures, %d frames%s%s\n", o.out.c_str(), objects, r.IMAGES.size(),
                frames, o.pack.empty() ? "" : ", packed into ", o.pack.c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    std::string why;
    const char *name = SYS_SwitchProgram(argv[0]);
    // Help and version are recognised only as the sole argument. "sceneconv IN OUT -h" goes to
    // parse and fails as an unknown switch, with status 2.
    if (argc == 2 &&
        (!std::strcmp(argv[1], "-help") || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        help(name);
        return 0;
    }
    if (argc == 2 && SYS_SwitchVersion(argc, argv, ORV_VERSION))
        return 0;
    if (!parse(argc, argv, o, why))
        return usage(why);
    // The framework is given only the program's name, so it never sees the switches parsed above.
    const char *args[] = {argv[0]};
    SYS_BaseInit(nullptr, 1, args, nullptr);
    int code = 1;
    // Only PackError is caught here. When one is thrown, SYS_BaseDone still runs before exit
    // status 1 is returned.
    try {
        code = convert(o);
    } catch (const PackError &e) {
        std::fprintf(stderr, "sceneconv: %s\n", e.what());
        code = 1;
    }
    SYS_BaseDone();
    return code;
}
