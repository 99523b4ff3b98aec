/*
 * Builds the show's content behind the loading screen and, in creator mode, puts single files back
 * in place while the show runs. SHOW_BuildContent runs a fixed sequence: hooks and texture setup,
 * the random tables on their own thread (or inline when no thread starts), then sync data,
 * effects, meshes, raw pictures, overlays and the point model. Each step advances the bar with
 * LOADING. Results land in SCENES.SCONTENT, SHOWGL and three file-static meshes.
 * SHOW_ReloadContent checks the raw pictures first, then the mesh and point-model bases. It loads
 * complete fresh copies before freeing the old ones, so a failed reload leaves the old content
 * untouched.
 */
#include "show/main/content.h"

#include "show/core/clock.h"
#include "show/core/show_geom.h"
#include "show/core/loadfile.h"
#include "base/rng.h"
#include "show/core/sync.h"
#include "show/fw/fw_base.h"
#include "show/fw/settings.h"
#include "show/fw/window.h"
#include "show/loop/frameloop.h"
#include "show/loop/loading.h"
#include "show/loop/smallfont.h"
#include "show/main/fatal.h"
#include "show/main/phases.h"
#include "show/render/quality.h"
#include "show/render/show_gl.h"
#include "show/scenes/scenes.h"
#include "show/scenes/tables.h"

#include "base/file.h"
#include "base/mem.h"
#include "base/thread.h"
#include "base/timer.h"
#include "gfx/gfxio.h"
#include "gl/gl.h"
#include "ife/ife.h"
#include "tl/tx.h"
#include "tm/txman.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

static unsigned FRAME_BUFFER_TEXTURE;  // the picture copied for the overlays (BUF0)
// Loaded into these objects and handed out by address, so a reload rewrites their fields in place
// and SCENES.SCONTENT keeps pointing at valid meshes; MTORUS and MTORUS2 come from the same files
// but own separate arrays.
static TMESH MKOPONYA, MTORUS, MTORUS2;

// The texture cache and the effects report their failures and log lines through the show.
static void install_hooks(void)
{
    // SHOW_DevStart later swaps this texture failure hook for one that only records the text, so a
    // bad picture stops being fatal in creator mode.
    TXMAN_SETFAIL(SHOW_Fatal);
    // Value-initialised, so any hook not set below stays null.
    GfxHooks hooks{};
    hooks.log = LOG;
    hooks.fatal = SHOW_Fatal;
    gfxSetHooks(hooks);
}

// A raw file kept in memory, followed by one more loading redraw.
static const uint8_t *load_raw(const char *name, size_t minSize, size_t *size)
{
    uint32_t n = 0;
    void *p = LOADFILE(name, &n);
    // A null result goes to SHOW_FatalUnreadable, which reports a missing file differently from
    // one that exists but does not read.
    if (!p)
        SHOW_FatalUnreadable(name);
    // minSize is the least the scenes need from the file; a shorter file is rejected here rather
    // than read past its end later.
    if (n < minSize)
        SHOW_FatalContent(name, "too short");
    // The buffer is kept, not freed: the caller stores the pointer as the content itself.
    LOADING();
    *size = n;
    return (const uint8_t *)p;
}

static void load_sync(void)
{
    const char *name, *why;
    // 0 is success; otherwise NAME is set, and a non-null WHY means the file read but its content
    // was rejected, while a null WHY means it could not be read.
    if (SYNC_Load(&name, &why) == 0)
        return;
    if (why)
        SHOW_FatalContent(name, why);
    SHOW_FatalUnreadable(name);
}

static void create_effects(void)
{
    LOG("[ModernOpenGL - INIT] Start");
    const int16_t w = (int16_t)WIN.FIS_WINDOW_WIDTH, h = (int16_t)WIN.FIS_WINDOW_HEIGHT;
    // Runs before any effect is created; each failed CREATE below ends in SHOW_FatalEffect with a
    // readable effect name.
    SHOW_ChooseQuality();
    if (!SHOWGL.CONVOLUTION.CREATE(nullptr, "", w, h, 1))
        SHOW_FatalEffect("convolution");
    if (!SHOWGL.PARTICLES.CREATE(SCENE_MAXPOINTS, "envflare.tga"))
        SHOW_FatalEffect("particles");
    if (!SHOWGL.BOKEH.CREATE(nullptr, "", w, h))
        SHOW_FatalEffect("bokeh");
    SHOWGL.BOKEH.RINGS = 8;
    if (!SHOWGL.DIRTY.CREATE(nullptr, "", w, h))
        SHOW_FatalEffect("dirt");
    if (!SHOWGL.SKYBOX.CREATE(nullptr, "skybox", "tga"))
        SHOW_FatalEffect("sky box");
    if (!SHOWGL.MASS.CREATE(nullptr, "", w, h))
        SHOW_FatalEffect("glow");
}

static void load_mesh(TMESH &m, const char *name)
{
    // On failure, each of the three component files is checked for existence first, so the message
    // names the missing file; only when all exist is the mesh reported as bad.
    if (LOADMESH2(m, name) != 0) {
        for (const char *ext : {".face", ".vertex", ".vertexnormal"}) {
            char file[256];
            std::snprintf(file, sizeof file, "%s%s", name, ext);
            if (SYS_FileExist(file) != 0)
                SHOW_FatalMissing(file);
        }
        SHOW_FatalContent(name, "bad mesh");
    }
    LOADING();
}

static void create_frame_buffer_texture(void)
{
    // The texture height comes from SHOW_BandHeight for the window width, not from the window
    // height, and is stored for the frame loop.
    LOOP.FIS_SCREEN_HEIGHT = SHOW_BandHeight(WIN.FIS_WINDOW_WIDTH);
    glGenTextures(1, &FRAME_BUFFER_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, FRAME_BUFFER_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Allocated with no pixel data; the frames copy the picture into it later.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, WIN.FIS_WINDOW_WIDTH, LOOP.FIS_SCREEN_HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Registered as overlay buffer 0, so the overlay effects can sample the copied frame.
    IFE.IFE_BUFFERS[0] = FRAME_BUFFER_TEXTURE;
}

static void load_point_model(void)
{
    size_t nv, nc, nn;
    // Each file must hold at least one 12-byte record of three floats.
    const uint8_t *v = load_raw("0001_Box001.vertex", 12, &nv);
    const uint8_t *c = load_raw("0001_Box001.color", 12, &nc);
    const uint8_t *n = load_raw("0001_Box001.vertexnormal", 12, &nn);
    // The point count is the smallest record count of the three files, capped at KOCK_VERTICES:
    // 1200, 1188 and 1200 bytes give 100, 99 and 100 records, so 99 points when the cap allows.
    size_t count = nv / 12;
    count = nc / 12 < count ? nc / 12 : count;
    count = nn / 12 < count ? nn / 12 : count;
    SCENES.SCONTENT.KOCKN = count < (size_t)KOCK_VERTICES ? (int)count : KOCK_VERTICES;
    SCENES.SCONTENT.KOCKAV = (const float *)v;
    SCENES.SCONTENT.KOCKAC = (const float *)c;
    SCENES.SCONTENT.KOCKAN = (const float *)n;
    // Centred in place through a cast, although the stored pointer is const.
    CENTERGEOMETRY((float *)v, SCENES.SCONTENT.KOCKN);
    LOADING();
}

// The redraw count and where the loading bar ended, for the log.
static void log_loading_screen(void)
{
    // LOOP.PERCENT is the redraw count here; 80 redraws give a bar at 768.80 and 768.80 / 10
    // rounded prints as 77%.
    const double last = LOOP.PERCENT * 9.61;
    char line[96];
    std::snprintf(line, sizeof line, "[init] loading screen: %d redraws, bar at %.2f (%ld%%)", LOOP.PERCENT, last,
                  std::lround(last / 10.0));
    LOG(line);
}

static void load_meshes(void)
{
    load_mesh(MKOPONYA, "0000_Box01");
    load_mesh(MTORUS, "0000_Torus Knot001");
    // A second separate load of the same files, so this mesh gets its own arrays instead of
    // sharing MTORUS's.
    load_mesh(MTORUS2, "0000_Torus Knot001");
    // Centring waits until all three meshes have loaded, with one loading step per mesh.
    for (TMESH *m : {&MKOPONYA, &MTORUS, &MTORUS2}) {
        CENTERGEOMETRY(m->VERTEX, m->VERTICES);
        LOADING();
    }
    SCENES.SCONTENT.MKOPONYA = &MKOPONYA;
    SCENES.SCONTENT.MTORUS = &MTORUS;
    SCENES.SCONTENT.MTORUS2 = &MTORUS2;
}

static void load_images(void)
{
    SCENES.SCONTENT.CHROME = load_raw("chrome.tga", CHROME_MINSIZE, &SCENES.SCONTENT.CHROME_SIZE);
    static const char *const portraits[4] = {"ebi.tga", "quon.tga", "zul.tga", "title.tga"};
    static const int order[4] = {1, 0, 2, 3};  // read as quon, ebi, zul, title
    // Files are read in ORDER, but each result lands at its own index, so PORTRAIT[0] still holds
    // ebi.tga.
    for (int i : order)
        SCENES.SCONTENT.PORTRAIT[i] = load_raw(portraits[i], PORTRAIT_MINSIZE, &SCENES.SCONTENT.PORTRAIT_SIZE[i]);
    SCENES.SCONTENT.GREETS = load_raw("greets.tga", GREETS_MINSIZE, &SCENES.SCONTENT.GREETS_SIZE);

    // Unlike the raw pictures kept as bytes, this one goes through the texture manager with
    // mipmaps.
    SHOWGL.BRENLOW = TXMAN_LOAD("brenlow.tga", MIPMAP_LINEAR);
    LOADING();
}

static void load_overlays(void)
{
    IFE_LOAD(SHOWGL.FLASH, "flash.ife", "");
    // The first two overlays share one loading step.
    IFE_LOAD(SHOWGL.DRUMFLASH, "drumflash.ife", "");
    LOADING();
    IFE_LOAD(SHOWGL.FADEIN, "fadein.ife", "");
    LOADING();
    IFE_LOAD(SHOWGL.KERET, "keret.ife", "");
    LOADING();
    IFE_LOAD(SHOWGL.VEGEA, "vege.ife", "");
    LOADING();
}

// The tables are built on a framework thread while the rest of the content loads and the first scenes
// play, nothing else drawing random numbers meanwhile: first the clock-seeded RAND, then from a seed
// of their own the walks and the burst vectors. The scenes that use them wait for it (TABLES_Wait).
static SYS_Thread_t *tables_thread;

static void build_tables(void *)
{
    TABLES_BuildRand(nullptr);
    // Everything from here on is the same on every run.
    RANDOMIZE(771);
    // These builds run after RANDOMIZE(771) in this fixed order.
    TABLES_BuildKock();
    TABLES_BuildSp(nullptr);
    TABLES_BuildRand2(nullptr);
}

static void start_tables(void)
{
    tables_thread = SYS_ThreadCreate(build_tables, nullptr, 0, "tables");
    // With no thread, the tables are built right here and no wait hook is set, since nothing is
    // left to join.
    if (!tables_thread)
        build_tables(nullptr);
    else
        TABLES_SetWait(SHOW_ContentWait);
}

// The loading screen steps the tables' loops stand for, drawn without waiting for them.
static void loading_steps(int n)
{
    for (int i = 0; i < n; i++)
        LOADING();
}

void SHOW_ContentWait(void)
{
    // Repeated calls after the join only clear the hook again, since tables_thread is then null.
    if (tables_thread)
        SYS_ThreadKill(tables_thread);  // joins; the thread ends by itself
    tables_thread = nullptr;
    // Cleared so later table users stop calling back into a finished join.
    TABLES_SetWait(nullptr);
}

void SHOW_BuildContent(void)
{
    install_hooks();
    // The overlay loader reports a missing file through the same exit as the other fatal errors.
    LOADBAR_Load();
    // The texture options are set before TXMAN_INIT and before any texture loads.
    txOptions(TXSETBYTEORDER, TXBGR);
    txOptions(TXSETQUALITY, CFG.CFG_TQ);
    TXMAN_INIT();
    SMALLFONT_Build();
    create_frame_buffer_texture();
    SHOW_Phase("loading bar");

    // The clock-seeded table first: the only random numbers drawn before the seeded ones.
    TABLES_Alloc();
    start_tables();
    loading_steps(TABLES_RAND_TICKS);
    SHOW_Phase("random table's loading steps (tables built on their own thread)");

    load_sync();
    SHOW_Phase("sync data");
    create_effects();
    SHOW_Phase("effects (shaders, targets, textures)");
    load_meshes();
    SHOW_Phase("meshes");
    load_images();
    SHOW_Phase("images");
    load_overlays();
    load_point_model();
    SHOW_Phase("overlays and point model");
    loading_steps(TABLES_SEEDED_TICKS);
    SHOW_Phase("walks' loading steps");
    // Enabled once everything is loaded, before the frames start.
    glEnable(GL_NORMALIZE);
    log_loading_screen();
}

namespace {

// Connects a raw file's name to the SCONTENT pointer and size it fills, with the same minimum size
// load_raw enforced at start.
struct RawSlot {
    const char *name;
    const uint8_t **data;
    size_t *size;
    size_t min;
};

void free_const(const void *p)
{
    void *q = const_cast<void *>(p);
    // SYS_MemFree takes the pointer's address, hence the non-const copy.
    SYS_MemFree(&q);
}

// Returns 0 when NAME is not one of these pictures, so the caller can try other kinds; -1 leaves
// the old bytes in place.
int reload_raw(const char *name, char *why, size_t whysize)
{
    SCENE_CONTENT &c = SCENES.SCONTENT;
    const RawSlot slots[] = {{"chrome.tga", &c.CHROME, &c.CHROME_SIZE, CHROME_MINSIZE},
                             {"ebi.tga", &c.PORTRAIT[0], &c.PORTRAIT_SIZE[0], PORTRAIT_MINSIZE},
                             {"quon.tga", &c.PORTRAIT[1], &c.PORTRAIT_SIZE[1], PORTRAIT_MINSIZE},
                             {"zul.tga", &c.PORTRAIT[2], &c.PORTRAIT_SIZE[2], PORTRAIT_MINSIZE},
                             {"title.tga", &c.PORTRAIT[3], &c.PORTRAIT_SIZE[3], PORTRAIT_MINSIZE},
                             {"greets.tga", &c.GREETS, &c.GREETS_SIZE, GREETS_MINSIZE}};
    for (const RawSlot &s : slots) {
        if (std::strcmp(s.name, name) != 0)
            continue;
        uint32_t n = 0;
        void *p = LOADFILE(name, &n);
        if (!p || n < s.min) {
            std::snprintf(why, whysize, p ? "%s: too short: %u bytes, at least %zu" : "%s: cannot be read", name, n,
                          s.min);
            SYS_MemFree(&p);
            return -1;
        }
        // The new buffer is installed before the old is freed, so the slot never points at freed
        // memory.
        const uint8_t *old = *s.data;
        *s.data = (const uint8_t *)p;
        *s.size = n;
        free_const(old);
        return 1;
    }
    return 0;
}

// "0000_Box01" from "0000_Box01.face", or "" when NAME is no mesh file.
std::string mesh_of(const char *name)
{
    // ".color" is also stripped, so callers check is_color where the color file is not part of the
    // mesh.
    for (const char *ext : {".face", ".vertex", ".vertexnormal", ".color"}) {
        const size_t a = std::strlen(name), b = std::strlen(ext);
        if (a > b && !std::strcmp(name + a - b, ext))
            return std::string(name, a - b);
    }
    return {};
}

// Every mesh of the files BASE, loaded afresh; the old arrays are freed.
int reload_meshes(const char *base, TMESH *const *meshes, int count, char *why, size_t whysize)
{
    // Two slots: at most two meshes share one base.
    TMESH fresh[2] = {};
    for (int i = 0; i < count; i++) {
        const char *bad = "";
        // All fresh meshes load and centre before any old array is touched; on failure the ones
        // already loaded are freed and the old meshes stay.
        if (LOADMESH2(fresh[i], base, &bad) != 0) {
            std::snprintf(why, whysize, "%s: %s", base, bad);
            for (int j = 0; j < i; j++)
                for (void *p : {(void *)fresh[j].FACE, (void *)fresh[j].VERTEX, (void *)fresh[j].NORMAL})
                    free_const(p);
            return -1;
        }
        CENTERGEOMETRY(fresh[i].VERTEX, fresh[i].VERTICES);
    }
    for (int i = 0; i < count; i++) {
        // Fields are copied into the existing TMESH objects, so pointers to them elsewhere stay
        // valid.
        TMESH &m = *meshes[i];
        for (const void *p : {(const void *)m.FACE, (const void *)m.VERTEX, (const void *)m.NORMAL})
            free_const(p);
        m.FACE = fresh[i].FACE, m.VERTEX = fresh[i].VERTEX, m.NORMAL = fresh[i].NORMAL;
        m.FACES = fresh[i].FACES, m.VERTICES = fresh[i].VERTICES;
    }
    return 1;
}

// The point model's three files, loaded afresh; the old ones are freed.
int reload_point_model(char *why, size_t whysize)
{
    const char *const names[3] = {"0001_Box001.vertex", "0001_Box001.color", "0001_Box001.vertexnormal"};
    void *fresh[3] = {};
    uint32_t sizes[3] = {};
    // All three files must load before the old arrays are freed; on any failure every fresh buffer
    // is released and the old model stays.
    for (int i = 0; i < 3; i++) {
        fresh[i] = LOADFILE(names[i], &sizes[i]);
        if (!fresh[i] || sizes[i] < 12) {
            std::snprintf(why, whysize, "%s: %s", names[i], fresh[i] ? "too short" : "cannot be read");
            for (void *&p : fresh)
                SYS_MemFree(&p);
            return -1;
        }
    }
    SCENE_CONTENT &c = SCENES.SCONTENT;
    for (const void *p : {(const void *)c.KOCKAV, (const void *)c.KOCKAC, (const void *)c.KOCKAN})
        free_const(p);
    // Same rule as at start: the smallest of the three record counts, capped at KOCK_VERTICES.
    const uint32_t count = std::min({sizes[0] / 12, sizes[1] / 12, sizes[2] / 12});
    c.KOCKN = count < (uint32_t)KOCK_VERTICES ? (int)count : KOCK_VERTICES;
    c.KOCKAV = (const float *)fresh[0];
    c.KOCKAC = (const float *)fresh[1];
    c.KOCKAN = (const float *)fresh[2];
    CENTERGEOMETRY((float *)fresh[0], c.KOCKN);
    return 1;
}

bool is_color(const char *name)
{
    const size_t n = std::strlen(name);
    // The name must be longer than 6, so a bare ".color" does not count.
    return n > 6 && !std::strcmp(name + n - 6, ".color");
}

}  // namespace

int SHOW_ReloadContent(const char *NAME, char *why, size_t whysize)
{
    // Raw pictures first; any non-zero result ends the search.
    if (int rc = reload_raw(NAME, why, whysize))
        return rc;
    const std::string base = mesh_of(NAME);
    // The box's color file is not part of this mesh, so it falls through and returns 0.
    if (base == "0000_Box01" && !is_color(NAME)) {
        TMESH *const meshes[] = {&MKOPONYA};
        return reload_meshes(base.c_str(), meshes, 1, why, whysize);
    }
    if (base == "0000_Torus Knot001" && !is_color(NAME)) {
        TMESH *const meshes[] = {&MTORUS, &MTORUS2};  // the second is part12's copy, rewritten each frame
        return reload_meshes(base.c_str(), meshes, 2, why, whysize);
    }
    // Every point-model file except .face triggers a reload of all three; mesh_of also yields this
    // base for ".face", hence the explicit exclusion.
    if (base == "0001_Box001" && std::strcmp(NAME, "0001_Box001.face") != 0)
        return reload_point_model(why, whysize);
    return 0;
}
