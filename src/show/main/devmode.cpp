/*
 * Creator mode maps content names to working files, watches them, and during the frame loop
 * reloads what a save changed, reporting each outcome as an on-screen note and a log line.
 * SHOW_DevSwitches runs first and fills the name and path lists from the pack list, or maps the
 * -dev-dir folder. SHOW_DevStart opens the watcher, adds the paths and installs dev_frame and
 * dev_overlay as frame hooks. dev_frame collects finished music decoding and drains watch events
 * into SHOW_DevReload, which tries the reload kinds in a fixed order with the error callback and
 * loading bar detached. SHOW_DevDone resets the single DevState except its on flag.
 */
#include "show/main/devmode.h"

#include "show/core/loadfile.h"
#include "show/core/clock.h"
#include "show/core/sync.h"
#include "show/core/win_music.h"
#include "show/fw/settings.h"
#include "show/loop/debug_overlay.h"
#include "show/loop/frameloop.h"
#include "show/loop/live.h"
#include "show/loop/smallfont.h"
#include "show/loop/timeline.h"
#include "show/loop/transport.h"
#include "show/main/content.h"
#include "show/offline/offline.h"
#include "show/render/show_gl.h"

#include "base/error.h"
#include "base/file.h"
#include "base/file_backend.h"
#include "base/log.h"
#include "base/path.h"
#include "base/mem.h"
#include "base/switches.h"
#include "base/timer.h"
#include "base/watch.h"
#include "gfx/shader.h"
#include "gl/gl.h"
#include "ife/ife.h"
#include "tm/txman.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The keep times are milliseconds for success and info notes; error notes pass 0 and stay until
// replaced.
enum { NOTES = 6, NOTE_NAME = 64, SHOW_OK_MS = 3000, SHOW_INFO_MS = 10000 };

// One line on screen: a file's failure stays until its next good save, other notes for a while.
struct Note {
    char name[NOTE_NAME];
    char text[SYS_WATCH_MESSAGE_MAX];
    uint64_t until;  // 0: until replaced
    // When the note was written; the oldest is evicted when all slots are full.
    uint64_t since;
    bool error;
};

// names[i] and paths[i] describe the same file, and i is the id the watcher reports for it.
struct DevState {
    bool on = false;
    std::string dir;                 // "-dev-dir", absolute; "" for the pack list
    std::vector<std::string> names;  // content names, by watch id
    std::vector<std::string> paths;
    SYS_Watch_t *watch = nullptr;
    Note notes[NOTES] = {};
    // The texture manager's last failure text, cleared before each overlay reload.
    char texture_failure[256] = {};
    bool music_decoding = false;  // a new music.ogg is being decoded
};
DevState dev;

uint64_t now_ms(void)
{
    struct timespec ts;
    // A monotonic clock, so note lifetimes do not jump with wall-clock changes.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

void note(const char *name, const char *text, bool error, uint64_t keep_ms)
{
    // Slot choice: the note with the same name, else an empty slot, else the one with the smallest
    // since. An empty name never matches, so unnamed notes always take a free or the oldest slot.
    Note *slot = nullptr;
    for (Note &n : dev.notes)  // a file's new note replaces its last one
        if (*name && !std::strcmp(n.name, name))
            slot = &n;
    for (Note &n : dev.notes)
        if (!slot && !n.text[0])
            slot = &n;
    if (!slot) {  // full: the oldest goes
        slot = &dev.notes[0];
        for (Note &n : dev.notes)
            if (n.since < slot->since)
                slot = &n;
    }
    std::snprintf(slot->name, sizeof slot->name, "%s", name);
    std::snprintf(slot->text, sizeof slot->text, "%s", text);
    slot->since = now_ms();
    // keep_ms 0 gives until 0, which dev_overlay never expires.
    slot->until = keep_ms ? slot->since + keep_ms : 0;
    slot->error = error;
    SYS_DbgPrintfEx(2, "[dev] %s\n", text);
    std::printf("dev: %s\n", text);
    std::fflush(stdout);
}

bool is_dir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The build's pack list: beside the program (its build folder), else the start folder's build/ or the
// start folder itself. Empty when none is there; TRIED lists where it looked.
std::string find_list(std::string *tried)
{
    std::vector<std::string> where;
    if (char *beside = SYS_PathGet(SYS_PATH_PROGRAM, "demo.dat.list")) {
        where.emplace_back(beside);
        SYS_MemFree(&beside);
    }
    const std::string start = SHOW_StartDir();
    if (!start.empty()) {
        where.push_back(start + "/build/demo.dat.list");
        where.push_back(start + "/demo.dat.list");
    }
    for (const std::string &w : where) {
        *tried += "\n  " + w;
        if (is_file(w))
            return w;
    }
    return {};
}

// "name|/path" lines; 0, or -1 when the file does not read.
int read_list(const std::string &list)
{
    FILE *f = std::fopen(list.c_str(), "r");
    if (!f)
        return -1;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = 0;
        char *bar = std::strchr(line, '|');
        // Lines without a bar, with an empty name or with an empty path are skipped; the result is
        // 0 even when no line is usable.
        if (!bar || bar == line || !bar[1])
            continue;
        *bar = 0;
        // File reads of this name now go to the path, and the pair is recorded for watching.
        SYS_FileMapName(line, bar + 1);
        dev.names.emplace_back(line);
        dev.paths.emplace_back(bar + 1);
    }
    std::fclose(f);
    return 0;
}

// The pack's names, each watched in the folder of "-dev-dir".
void names_in_dir(void)
{
    const SYS_PackList_t *pack = SYS_PackNewest();
    for (int i = 0; pack && i < pack->nr; i++) {
        const char *name = pack->entries[i].name;
        // Only flat names are watched: entries with either slash are skipped.
        if (!name || std::strchr(name, '/') || std::strchr(name, '\\'))
            continue;
        dev.names.emplace_back(name);
        dev.paths.push_back(dev.dir + "/" + name);
    }
}

bool ends_with(const char *s, const char *tail)
{
    const size_t a = std::strlen(s), b = std::strlen(tail);
    // Compared without case, so "PIC.TGA" matches ".tga".
    return a >= b && !strcasecmp(s + a - b, tail);
}

void texture_failed(const char *text)
{
    std::snprintf(dev.texture_failure, sizeof dev.texture_failure, "%s", text);
    SYS_DbgPrintfEx(2, "[dev] %s\n", text);
}

// Overlays by their file; the loading bar's is drawn only while loading.
ife_interface *overlay_of(const char *name)
{
    struct Overlay {
        const char *file;
        ife_interface *ife;
    };
    const Overlay overlays[] = {{"flash.ife", &SHOWGL.FLASH},
                                {"drumflash.ife", &SHOWGL.DRUMFLASH},
                                {"fadein.ife", &SHOWGL.FADEIN},
                                {"keret.ife", &SHOWGL.KERET},
                                {"vege.ife", &SHOWGL.VEGEA}};
    for (const Overlay &o : overlays)
        if (!std::strcmp(o.file, name))
            return o.ife;
    return nullptr;
}

// 1, 0 (not this kind) or -1 with WHY.
int reload_overlay(const char *name, char *why, size_t whysize)
{
    ife_interface *ife = overlay_of(name);
    if (!ife)
        return 0;
    ife_error err{};
    dev.texture_failure[0] = 0;
    // On failure the error's line number, when positive, goes into WHY, as in "keret.ife:12:
    // reason".
    if (IFE_RELOAD(*ife, name, "", &err) == 0)
        return 1;
    if (err.line > 0)
        std::snprintf(why, whysize, "%s:%d: %s", name, err.line, err.reason);
    else
        std::snprintf(why, whysize, "%s: %s", name, err.reason);
    return -1;
}

int reload_picture(const char *name, char *why, size_t whysize)
{
    if (!ends_with(name, ".tga") && !ends_with(name, ".png") && !ends_with(name, ".jpg"))
        return 0;
    const int n = TXMAN_RELOAD(name);
    if (n < 0)
        std::snprintf(why, whysize, "%s: not a picture that decodes", name);
    // 0 when the texture manager holds no texture of that name, so SYNC_Reload still gets its
    // turn.
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

int reload_shader(const char *name, char *why, size_t whysize)
{
    if (!ends_with(name, ".frag") && !ends_with(name, ".vert") && !ends_with(name, ".geom"))
        return 0;
    const int n = gfxShaderReload(name, why, whysize);
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

// The kinds in turn; the first that knows the file reloads it.
int reload_any(const char *name, char *why, size_t whysize)
{
    // Order matters: a raw picture such as chrome.tga is handled by SHOW_ReloadContent before
    // reload_picture sees it.
    int (*const kinds[])(const char *, char *, size_t) = {reload_shader, reload_overlay, SHOW_ReloadContent,
                                                          reload_picture, SYNC_Reload};
    for (auto kind : kinds) {
        // Cleared before each kind, so text left by a kind that declined does not appear in the
        // final note.
        why[0] = 0;
        if (int rc = kind(name, why, whysize))
            return rc;
    }
    return 0;
}

// The small font drawn twice its size: 100 cells a row, 50 rows; the notes end above the timeline.
enum { NOTE_COLUMNS = 98, NOTE_LAST_ROW = 40 };

int note_rows(const Note &n)
{
    // Ceiling division by the row width: 150 characters take 2 rows, an empty note none.
    return n.text[0] ? (int)(std::strlen(n.text) + NOTE_COLUMNS - 1) / NOTE_COLUMNS : 0;
}

void draw_note(const Note &n, int row)
{
    const size_t len = std::strlen(n.text);
    for (size_t at = 0, r = 0; at < len; at += NOTE_COLUMNS, r++) {
        char part[NOTE_COLUMNS + 1];
        // "%.*s" cuts each row at NOTE_COLUMNS characters.
        std::snprintf(part, sizeof part, "%.*s", (int)NOTE_COLUMNS, n.text + at);
        DRAWSMALLSTRING(part, 1, (float)(row + (int)r), false);
    }
}

// A dark band behind ROWS rows from FIRST, so that the text reads over any picture.
void draw_band(int first, int rows)
{
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.7f);
    // Each row is 0.04 high with 0.01 of padding: first 38, rows 2 gives top -0.51 and bottom
    // -0.61.
    const float top = 1 - first * 0.04f + 0.01f, bottom = 1 - (first + rows) * 0.04f - 0.01f;
    glBegin(GL_QUADS);
    glVertex2f(-1, bottom);
    glVertex2f(1, bottom);
    glVertex2f(1, top);
    glVertex2f(-1, top);
    glEnd();
    glDisable(GL_BLEND);
}

void dev_overlay(void)
{
    const uint64_t now = now_ms();
    int rows = 0;
    for (Note &n : dev.notes) {
        // Expired notes are cleared first, name included, so they free their slot and take no
        // rows.
        if (n.text[0] && n.until && now >= n.until)
            n.text[0] = n.name[0] = 0;
        rows += note_rows(n);
    }
    if (!rows)
        return;
    // The band ends at NOTE_LAST_ROW: notes of 1 and 2 rows start at row 37.
    int row = NOTE_LAST_ROW - rows;
    draw_band(row, rows);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, LOOP.MINIFONTTXT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(-1, 1, 0);
    glScalef(2, 2, 1);
    glTranslatef(1, -1, 0);
    // Notes are drawn in slot order, errors in red, the rest in green.
    for (const Note &n : dev.notes) {
        if (!n.text[0])
            continue;
        if (n.error)
            glColor3f(1.0f, 0.4f, 0.3f);
        else
            glColor3f(0.6f, 1.0f, 0.6f);
        draw_note(n, row);
        row += note_rows(n);
    }
    glPopMatrix();
    glColor3f(1, 1, 1);
    glDisable(GL_TEXTURE_2D);
}

// A new music.ogg: decoded off the frame, checked, then it plays on from the show time (unless paused).
int reload_music(const char *name)
{
    char why[SYS_WATCH_MESSAGE_MAX] = {}, text[SYS_WATCH_MESSAGE_MAX + 64];
    if (CFG.CFG_NOSOUND) {
        std::snprintf(text, sizeof text, "%s changed; the sound is off (-nosound): nothing plays it", name);
        note(name, text, false, SHOW_INFO_MS);
        return 0;
    }
    const int rc = MUSIC_ReloadStart(name, why, sizeof why);
    if (rc == 0)
        std::snprintf(text, sizeof text, "%s changed; %s: restart the show to hear it", name, why);
    else if (rc < 0)
        std::snprintf(text, sizeof text, "%s: %s (the last good music stays)", name, why);
    else
        std::snprintf(text, sizeof text, "%s: decoding the new music", name);
    // The decoding note keeps 0, so it stays until music_frame replaces it under the same name
    // with the outcome.
    note(name, text, rc < 0, rc == 0 ? SHOW_INFO_MS : 0);
    dev.music_decoding = rc > 0;
    return rc;
}

void music_frame(void)
{
    char why[SYS_WATCH_MESSAGE_MAX] = {}, text[SYS_WATCH_MESSAGE_MAX + 64];
    // Polls only while a decoding runs; 0 means still decoding or nothing pending.
    const int rc = dev.music_decoding ? MUSIC_ReloadPoll(MUSICLENGTH, why, sizeof why) : 0;
    if (rc == 0)
        return;
    dev.music_decoding = false;
    if (rc < 0) {
        std::snprintf(text, sizeof text, "music.ogg: %s (the last good music stays)", why);
        note("music.ogg", text, true, 0);
        return;
    }
    // The waveform is read before the first play borrows bytes of the music.
    uint32_t size;
    const int16_t *pcm = MUSIC_PCM(&size);
    TIMELINE_SetMusic(pcm, size);
    // While paused it stays silent.
    if (!TRANSPORT_Paused())
        MUSIC_PLAY(SYS_TimerGet());
    note("music.ogg", "reloaded music.ogg", false, SHOW_OK_MS);
}

void dev_frame(void)
{
    music_frame();
    SYS_WatchEvent_t ev;
    while (dev.watch && SYS_WatchPoll(dev.watch, &ev)) {
        // A negative id is a watcher-wide message, shown unnamed for a while; a file's message
        // stays until its next note.
        const char *name = ev.id >= 0 ? dev.names[(size_t)ev.id].c_str() : "";
        if (ev.kind == SYS_WATCH_MESSAGE)
            note(name, ev.message, true, ev.id >= 0 ? 0 : SHOW_INFO_MS);
        else
            SHOW_DevReload(name);
    }
}

}  // namespace

int SHOW_DevSwitches(void)
{
    const bool dir_given = SYS_CfgGet("dev-dir", SYS_CFG_PRESENT);
    // When both switches are given, -dev-dir wins and the pack list is not read.
    if (!dir_given && !SYS_CfgGet("dev", SYS_CFG_PRESENT))
        return 0;
    dev.on = true;
    if (dir_given) {
        const char *dir = SHOW_PathArg("dev-dir", 1);
        // SYS_FileMapDir must succeed as well, so that content reads come from DIR.
        if (!dir || !is_dir(dir) || SYS_FileMapDir(dir) != 0) {
            std::fprintf(stderr, "-dev-dir needs a folder, not \"%s\"\n", dir ? dir : "");
            return 2;
        }
        dev.dir = dir;
    } else {
        std::string tried;
        const std::string list = find_list(&tried);
        if (list.empty() || read_list(list) != 0) {
            std::fprintf(stderr,
                         "-dev reads the content from the files the pack is made from, listed by the build in "
                         "demo.dat.list; none was found. Looked for:%s\n"
                         "Run the demo of a build tree, or give the content folder with -dev-dir DIR.\n",
                         tried.c_str());
            return 2;
        }
        SYS_DbgPrintfEx(2, "[dev] content from the files listed in %s\n", list.c_str());
    }
    // From here on, shaders are remembered as they are built, so gfxShaderReload can find them
    // later.
    gfxShaderTrack(true);
    return 0;
}

bool SHOW_DevOn(void)
{
    return dev.on;
}

void SHOW_DevStart(void)
{
    if (!dev.on)
        return;
    // With -dev the names came from the pack list already; only -dev-dir reads them from the pack.
    if (!dev.dir.empty())
        names_in_dir();
    dev.watch = SYS_WatchOpen(nullptr, nullptr);
    // Without a watcher, no paths are added and only the note reports it.
    if (!dev.watch)
        note("", "no file watcher: changes are not picked up (see the log)", true, 0);
    for (size_t i = 0; dev.watch && i < dev.paths.size(); i++)
        SYS_WatchAdd(dev.watch, dev.paths[i].c_str());
    SYS_DbgPrintfEx(2, "[dev] watching %d files%s%s\n", SYS_WatchCount(dev.watch), dev.dir.empty() ? "" : " in ",
                    dev.dir.c_str());
    // A picture that does not load is a note now, not the end of the show.
    TXMAN_SETFAIL(texture_failed);
    // The debug keys come on in creator mode.
    SHOWDEBUG.FIS_DEBUG = 1;
    LIVE_SetDefaultPort(SHOW_DEV_PORT);
    TIMELINE_SetAlwaysOn(true);
    SHOW_SetDevHooks(dev_frame, dev_overlay);
}

int SHOW_DevReload(const char *NAME)
{
    if (!NAME || !*NAME)
        return 0;
    // A reload reads like the start did, but a missing file is no fatal error and draws no loading bar.
    const errCallback_t cb = errGetCallback();
    void (*const loading)(void) = LOADING_PROC;
    errSetCallback(nullptr);
    LOADING_PROC = nullptr;
    char why[SYS_WATCH_MESSAGE_MAX];
    const bool music = !std::strcmp(NAME, "music.ogg");
    const int rc = music ? reload_music(NAME) : reload_any(NAME, why, sizeof why);
    LOADING_PROC = loading;
    errSetCallback(cb);
    // The music writes its own notes, so only its result is passed on.
    if (music)
        return rc;
    char text[SYS_WATCH_MESSAGE_MAX + 64];
    if (rc > 0) {
        // A reload that succeeds may still carry text in WHY, appended after a colon.
        std::snprintf(text, sizeof text, "reloaded %s%s%s", NAME, why[0] ? ": " : "", why);
        note(NAME, text, false, SHOW_OK_MS);
    } else if (rc < 0) {
        std::snprintf(text, sizeof text, "%s (the last good version stays)", why);
        note(NAME, text, true, 0);
    } else if (!std::strcmp(NAME, "cfg.xml") || !std::strcmp(NAME, "msgbox.xml")) {
        std::snprintf(text, sizeof text, "%s is read the next time its dialog opens", NAME);
        note(NAME, text, false, SHOW_OK_MS);
    } else {
        std::snprintf(text, sizeof text, "%s changed; it is read once at the start: restart the show to see it", NAME);
        note(NAME, text, false, SHOW_INFO_MS);
    }
    return rc;
}

int SHOW_DevMessages(const char **lines, int max)
{
    int n = 0;
    // In slot order; the pointers stay valid until that slot is rewritten or expires.
    for (const Note &note : dev.notes)
        if (note.text[0] && n < max)
            lines[n++] = note.text;
    return n;
}

void SHOW_DevDone(void)
{
    SYS_WatchClose(&dev.watch);
    // Stops a music decode still pending.
    MUSIC_ReloadCancel();
    SHOW_SetDevHooks(nullptr, nullptr);
    TIMELINE_SetAlwaysOn(false);
    gfxShaderTrack(false);
    const bool on = dev.on;
    // Everything is reset except on, so SHOW_DevOn still reports creator mode afterwards.
    dev = DevState{};
    dev.on = on;
}
