// Reading a model through the library, in this process or in a child that may crash alone.
#include "scene/import/import.h"

#include <strings.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

// Triangulation lets addMesh keep three-index faces as they come. Splitting large meshes works
// with the limits set in configure, so each mesh stays within what one object holds.
constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                            aiProcess_ValidateDataStructure | aiProcess_FindInvalidData | aiProcess_SortByPType |
                            aiProcess_SplitLargeMeshes | aiProcess_GenUVCoords | aiProcess_TransformUVCoords |
                            aiProcess_FindDegenerates;

// The library's PLY reader reserves what the header declares before reading a value: a header that
// claims billions of vertices in a small file takes all memory. Every property of every element
// needs a byte at least, so the file's size bounds the honest counts.
std::string plyOverclaims(const uint8_t *data, size_t have, uint64_t fileSize)
{
    // Only data that starts with "ply" and a line break is checked. Anything else returns an empty
    // string, which callers take as no objection.
    if (have < 4 || std::memcmp(data, "ply", 3) != 0 || (data[3] != '\n' && data[3] != '\r'))
        return "";
    // Only the first 64 KiB is searched. A header whose end_header lies beyond that is not
    // checked.
    std::string head(reinterpret_cast<const char *>(data), std::min<size_t>(have, 65536));
    size_t end = head.find("end_header");
    if (end == std::string::npos)
        return "";
    // need is the sum, over elements, of the count times the property count (at least one).
    // "element vertex 1000" with 3 properties plus "element face 500" with 1 gives 3500, so a
    // 2000-byte file is refused. Doubles keep huge declared counts from wrapping.
    double need = 0, count = 0;
    int props = 0;
    // close adds the element just finished. It runs at each new element line and once after the
    // loop, so the last element counts too.
    auto close = [&] { need += count * std::max(props, 1); };
    size_t at = 0;
    while (at < end) {
        size_t eol = head.find('\n', at);
        std::string line = head.substr(at, (eol == std::string::npos ? end : eol) - at);
        at = eol == std::string::npos ? end : eol + 1;
        char name[64];
        double n = 0;
        if (std::sscanf(line.c_str(), "element %63s %lf", name, &n) == 2) {
            close();
            // A negative declared count counts as zero.
            count = n > 0 ? n : 0, props = 0;
        } else if (line.rfind("property", 0) == 0) {
            props++;
        }
    }
    close();
    if (need <= double(fileSize))
        return "";
    return "the PLY header declares " + std::to_string(uint64_t(need)) + " values, more than its " +
           std::to_string(fileSize) + " bytes hold";
}

void configure(Assimp::Importer &imp)
{
    // Meshes split where one object of our scenes would overflow.
    imp.SetPropertyInteger(AI_CONFIG_PP_SLM_VERTEX_LIMIT, _SNV_MAXELEMENTS - 1);
    imp.SetPropertyInteger(AI_CONFIG_PP_SLM_TRIANGLE_LIMIT, _SNV_MAXELEMENTS - 1);
    // With this set, the degenerate-face step removes degenerate primitives instead of keeping
    // them as points or lines.
    imp.SetPropertyInteger(AI_CONFIG_PP_FD_REMOVE, 1);
}

// Formats whose files stand Z up and that the library passes on as they are (3D printing's STL).
int upAxisOf(const std::string &ext)
{
    // The extension is compared without its dot and ignoring case. STL gives 2 (Z up); every other
    // format gives 1 (Y up).
    return !strcasecmp(ext.c_str(), "stl") ? 2 : 1;
}

bool finish(Assimp::Importer &imp, const aiScene *ai, const std::string &dir, const std::string &ext, IMPORT_OPTIONS O,
            _SNV_SCENE &SCENE, IMPORT_RESULT &R)
{
    // O is a copy, so filling in the axis here leaves the caller's options untouched.
    if (O.UPAXIS == 0)
        O.UPAXIS = upAxisOf(ext);
    // A null scene means the library failed. SCENE is released so that this failure, like the
    // others, leaves it empty.
    if (!ai) {
        SNV_Free(SCENE);
        const char *why = imp.GetErrorString();
        R.ERROR = std::string("the library cannot read it: ") + (why && *why ? why : "unknown reason");
        return false;
    }
    return IMPORT_Convert(*ai, dir, O, SCENE, R);
}

// The child's answer: lengths and bytes in the order of IMPORT_RESULT, then the saved scene.
void put(std::vector<uint8_t> &out, const void *data, size_t n)
{
    // The length is written as four bytes in host byte order, which readAnswer reads back the same
    // way. Sizes past 32 bits would be cut.
    uint32_t len = uint32_t(n);
    const uint8_t *l = reinterpret_cast<const uint8_t *>(&len), *d = static_cast<const uint8_t *>(data);
    out.insert(out.end(), l, l + 4);
    out.insert(out.end(), d, d + n);
}

std::vector<uint8_t> answer(bool ok, const _SNV_SCENE &S, const IMPORT_RESULT &R)
{
    // Layout: an ok byte, the error text, a count block, each warning, a count block, each image's
    // name and data, then the scene block, which is empty when ok is false.
    std::vector<uint8_t> out{uint8_t(ok)};
    put(out, R.ERROR.data(), R.ERROR.size());
    uint32_t n = uint32_t(R.WARNINGS.size());
    // Counts travel as blocks of exactly four bytes. Reader::count accepts no other length.
    put(out, &n, 4);
    for (const std::string &w : R.WARNINGS)
        put(out, w.data(), w.size());
    n = uint32_t(R.IMAGES.size());
    put(out, &n, 4);
    for (const IMPORT_IMAGE &i : R.IMAGES) {
        put(out, i.NAME.data(), i.NAME.size());
        put(out, i.DATA.data(), i.DATA.size());
    }
    std::vector<uint8_t> scene;
    if (ok)
        SNV_SaveMemory(S, scene);
    put(out, scene.data(), scene.size());
    return out;
}

struct Reader {
    const std::vector<uint8_t> &b;
    // Reading starts at 1 to step over the ok byte.
    size_t at = 1;
    bool bad = false;
    // The next length-prefixed block, or null past the end.
    const uint8_t *next(uint32_t &len)
    {
        // Comparing by subtraction avoids overflowing at + 4 + len. Once bad is set, every later
        // call returns null.
        if (bad || b.size() - at < 4)
            return bad = true, nullptr;
        std::memcpy(&len, &b[at], 4);
        if (b.size() - at - 4 < len)
            return bad = true, nullptr;
        const uint8_t *p = &b[at + 4];
        at += 4 + size_t(len);
        return p;
    }
    std::string text()
    {
        uint32_t n = 0;
        const uint8_t *p = next(n);
        return p ? std::string(reinterpret_cast<const char *>(p), n) : std::string();
    }
    uint32_t count()
    {
        uint32_t n = 0, v = 0;
        const uint8_t *p = next(n);
        // A count block of the wrong size reads as 0.
        if (p && n == 4)
            std::memcpy(&v, p, 4);
        return v;
    }
};

bool readAnswer(const std::vector<uint8_t> &b, _SNV_SCENE &S, IMPORT_RESULT &R)
{
    if (b.empty())
        return R.ERROR = "the import ended without an answer", false;
    Reader r{b};
    // Only the byte value 1 counts as success.
    bool ok = b[0] == 1;
    R.ERROR = r.text();
    // Each loop stops at the first bad read, so a corrupt count cannot run on past the data.
    for (uint32_t i = 0, n = r.count(); i < n && !r.bad; i++)
        R.WARNINGS.push_back(r.text());
    for (uint32_t i = 0, n = r.count(); i < n && !r.bad; i++) {
        IMPORT_IMAGE img{r.text(), {}};
        uint32_t len = 0;
        if (const uint8_t *p = r.next(len))
            img.DATA.assign(p, p + len);
        R.IMAGES.push_back(std::move(img));
    }
    uint32_t len = 0;
    const uint8_t *scene = r.next(len);
    // A truncated answer replaces whatever error text was read.
    if (r.bad)
        return R.ERROR = "the import's answer is cut short", false;
    // On a failed child import, R.ERROR already holds the child's own reason.
    if (!ok)
        return false;
    if (SNV_LoadMemory(S, scene, len, "imported scene") != 0)
        return R.ERROR = "the imported scene does not load back", false;
    return true;
}

// Everything from FD until its end, or false when SECONDS pass first (0: no limit).
bool readUntil(int fd, int seconds, std::vector<uint8_t> &got)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    uint8_t buf[65536];
    for (;;) {
        int wait = -1;
        if (seconds > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            // The poll wait is in milliseconds. With no limit it stays -1, so poll waits until
            // data or end.
            wait = int(std::min<long long>(left.count(), 1000000));
        }
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;  // the deadline is checked above
        // A poll error other than EINTR is treated as the end of the data, and the function
        // returns true.
        ssize_t n = ready > 0 ? read(fd, buf, sizeof buf) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the child closed its end or exited. A read error also ends reading.
        if (n <= 0)
            return true;
        got.insert(got.end(), buf, buf + n);
    }
}

bool writeAll(int fd, const std::vector<uint8_t> &b)
{
    size_t done = 0;
    while (done < b.size()) {
        // Short writes are resumed from where they stopped until every byte is out.
        ssize_t n = write(fd, b.data() + done, b.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

bool IMPORT_File(const char *PATH, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE, IMPORT_RESULT &R)
{
    std::error_code ec;
    // Passing ec keeps the filesystem calls from throwing.
    if (!std::filesystem::is_regular_file(PATH, ec)) {
        SNV_Free(SCENE);
        R.ERROR = "no such file";
        return false;
    }
    if (O.PROGRESS)
        O.PROGRESS(("reading " + std::to_string(std::filesystem::file_size(PATH, ec) >> 10) + " KiB").c_str());
    uint8_t head[65536];
    FILE *f = std::fopen(PATH, "rb");
    // If the file cannot be opened, have is 0, the PLY check passes, and the library reports the
    // failure.
    size_t have = f ? std::fread(head, 1, sizeof head, f) : 0;
    if (f)
        std::fclose(f);
    std::string why = plyOverclaims(head, have, std::filesystem::file_size(PATH, ec));
    if (!why.empty()) {
        SNV_Free(SCENE);
        return R.ERROR = why, false;
    }
    Assimp::Importer imp;
    configure(imp);
    const aiScene *ai = imp.ReadFile(PATH, kSteps);
    std::string dir = std::filesystem::path(PATH).parent_path().string();
    std::string ext = std::filesystem::path(PATH).extension().string();
    // The extension goes on without its dot. A path with no folder reads textures from ".".
    return finish(imp, ai, dir.empty() ? "." : dir, ext.empty() ? ext : ext.substr(1), O, SCENE, R);
}

bool IMPORT_Memory(const void *DATA, size_t SIZE, const char *HINT, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE,
                   IMPORT_RESULT &R)
{
    // For a memory image, the buffer is both the header and the whole file, so SIZE bounds the
    // counts.
    std::string why = plyOverclaims(static_cast<const uint8_t *>(DATA), SIZE, SIZE);
    if (!why.empty()) {
        SNV_Free(SCENE);
        return R.ERROR = why, false;
    }
    Assimp::Importer imp;
    configure(imp);
    const aiScene *ai = imp.ReadFileFromMemory(DATA, SIZE, kSteps, HINT ? HINT : "");
    // An empty DIR means no external textures are read.
    return finish(imp, ai, "", HINT ? HINT : "", O, SCENE, R);
}

bool IMPORT_FileIsolated(const char *PATH, const IMPORT_OPTIONS &O, _SNV_SCENE &SCENE, IMPORT_RESULT &R)
{
    // SCENE is released first, so every failure leaves it empty.
    SNV_Free(SCENE);
    int fds[2];
    if (pipe(fds) != 0)
        return R.ERROR = std::string("no pipe: ") + std::strerror(errno), false;
    // Pending stdio output is flushed before fork, so it is not written by both processes.
    std::fflush(nullptr);  // nothing buffered twice
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return R.ERROR = std::string("cannot start the import: ") + std::strerror(errno), false;
    }
    if (pid == 0) {
        close(fds[0]);
        _SNV_SCENE s{};
        IMPORT_RESULT r;
        bool ok = IMPORT_File(PATH, O, s, r);
        bool sent = writeAll(fds[1], answer(ok, s, r));
        std::fflush(nullptr);
        // _exit skips the exit handlers and destructors of the parent's state copied into the
        // child.
        _exit(sent ? 0 : 1);
    }
    // The parent must close its write end. Otherwise the pipe never reaches its end and readUntil
    // waits until the timeout.
    close(fds[1]);
    std::vector<uint8_t> got;
    const bool timedOut = !readUntil(fds[0], O.TIMEOUT, got);
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    // waitpid reaps the child, killed or not, so no zombie remains.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (timedOut)
        return R.ERROR = "the import library did not finish within " + std::to_string(O.TIMEOUT) + " s", false;
    // A child that exits with a status, even after a failed write, falls through to readAnswer.
    // That call reports a missing or short answer.
    if (WIFSIGNALED(status))
        return R.ERROR = "the import library crashed on it (" + std::string(strsignal(WTERMSIG(status))) + ")", false;
    return readAnswer(got, SCENE, R);
}

bool IMPORT_IsForeign(const char *NAME)
{
    // The dot must follow the last slash, so "dir.v2/model" has no extension. Names without one
    // are not foreign, and ".SNV" matches too.
    const char *dot = std::strrchr(NAME, '.'), *slash = std::strrchr(NAME, '/');
    return dot && (!slash || dot > slash) && strcasecmp(dot, ".snv") != 0;
}

std::string IMPORT_BaseName(const char *PATH)
{
    std::string stem = std::filesystem::path(PATH).stem().string(), out;
    for (char ch : stem)
        out += (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') ? ch : '_';
    if (out.size() > 64)
        out.resize(64);
    return out.empty() ? "import" : out;
}
