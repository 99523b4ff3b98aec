// wdgview: shows a widget set (a dialog file) the way the show would, for designing dialogs.
//   wdgview [-pack FILE.dat] SET.xml [-snapshot OUT.png]
// Without -snapshot it runs the dialog until its window is closed or Escape is released, printing every
// click on an item to standard output; with -snapshot it draws the dialog once, writes the window as a
// PNG and ends. Other single-dash switches, without a value, go to the framework (e.g. -c for the log).
#include "app/app.h"
#include "base/file.h"
#include "base/file_save.h"
#include "base/mem.h"
#include "base/msgbox.h"
#include "base/path.h"
#include "base/switch_check.h"
#include "base/timer.h"
#include "fr/fr.h"
#include "gl/gl.h"
#include "gl/gl_load.h"
#include "tl/tx.h"
#include "tm/tm.h"
#include "widgets/wdg.h"
#include "wm/wm.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string set, pack, snapshot;
};

// The switches as "--help" and the manual page show them.
const SYS_Switch_t SWITCHES[] = {
    {nullptr, 0, nullptr, "Switches"},
    {"pack", 1, "FILE.dat", "the pack the set and its font are read from (default: the show's installed pack)"},
    {"snapshot", 1, "OUT.png", "draw the dialog once into OUT.png, then end"},
    {"help", 0, nullptr, "this text"},
    {"-help", 0, nullptr, nullptr},
    {"h", 0, nullptr, nullptr},
    {"-version", 0, nullptr, "the program's version"},
};

void help(const char *prog)
{
    std::printf("Usage: %s [-pack FILE.dat] SET.xml [-snapshot OUT.png]\n\n"
                "Shows a dialog file (a widget set: the show's cfg.xml, msgbox.xml, or one of your own) the way\n"
                "the show would, and prints every click on an item. Other single-dash switches without a value\n"
                "go to the framework (-c: logging to the log file and the terminal).\n",
                prog);
    SYS_SwitchUsage(stdout, SWITCHES, int(sizeof SWITCHES / sizeof SWITCHES[0]));
}

int usage(const char *why)
{
    std::fprintf(stderr, "wdgview: %s\nusage: wdgview [-pack FILE.dat] SET.xml [-snapshot OUT.png]\n", why);
    return 2;
}

// Our own switches take a value; any other switch goes to the framework, the one plain argument is the set.
bool parse(int argc, char **argv, Options *o, std::vector<const char *> *framework, std::string *why)
{
    framework->push_back(argv[0]);
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        std::string *value = !strcasecmp(a, "-pack") ? &o->pack : !strcasecmp(a, "-snapshot") ? &o->snapshot : nullptr;
        if (value) {
            if (i + 1 >= argc || !*argv[i + 1])
                return *why = std::string(a) + " needs a value", false;
            *value = argv[++i];
        } else if (a[0] == '-' && a[1]) {
            framework->push_back(a);
        } else if (o->set.empty() && a[0]) {
            o->set = a;
        } else {
            return *why = o->set.empty() ? "empty set name" : "more than one set: " + std::string(a), false;
        }
    }
    if (o->set.empty())
        return *why = "no set given", false;
    return true;
}

// The modules the widgets stand on, in the order the show starts them; Done releases what Up started.
struct Framework {
    APP_GL libs;
    bool rest = false;
    const char *Up()
    {
        if (const char *why = APP_GlStart(libs))
            return why;
        txInit(nullptr);
        txOptions(TXSETBYTEORDER, TXBGR);  // the widgets' text colours assume red first
        tmInit();
        rest = true;
        if (ftInit() != 0)
            return "cannot start the font renderer";
        wdgInit();
        return nullptr;
    }
    void Done()
    {
        if (rest) {
            ftDone();
            tmDone();
        }
        APP_GlStop(libs);
    }
};

bool quit = false;

// The default callback of every item: the window's close and Escape end the run, clicks are reported.
int report(wdgi_t *item, wm_event_t *ev)
{
    if (item->type == WDG_WINDOW) {
        bool close = ev->type == WMCONFEVENT && ev->conf.state == WMCLOSE;
        bool escape = ev->type == WMKEYEVENT && ev->key.state == WMKEYRELEASED && ev->key.keycode == WM_ESC;
        quit = quit || close || escape;
        return 0;
    }
    if (ev->type != WMMOUSEEVENT || ev->mouse.button != WMLEFTDOWN)
        return 0;
    std::printf("click: id %d %s value_int %d value_float %g value_char '%s' title '%s'\n", item->id,
                item->widget->name, item->value_int, double(item->value_float),
                item->value_char ? item->value_char : "", item->title ? item->title : "");
    std::fflush(stdout);
    return 0;
}

// The set's items drawn as wdgDraw does, without the buffer swap, and the back buffer written as a PNG.
bool snapshot(wdgList *list, wmHANDLE win, const char *path)
{
    wmActiveGLPlane(win);
    for (SYS_List_t *n = list->items; n; n = n->next)
        wdgDrawWidget(static_cast<wdgi_t *>(n->data));
    glFinish();
    const int w = int(wmOptions(win, WMGETWINDOWWIDTH, 0)), h = int(wmOptions(win, WMGETWINDOWHEIGHT, 0));
    if (w <= 0 || h <= 0)
        return false;
    const std::vector<uint8_t> rgb = APP_ReadBack(w, h);
    return txSavePNG(path, w, h, rgb.data(), 6) == 0;
}

// Without -pack, the show's pack in the installed data folder, when there is one.
std::string installedPack()
{
    char *data = SYS_PathGet(SYS_PATH_DATA, "demo.dat");
    std::string pack = data && access(data, R_OK) == 0 ? data : "";
    SYS_MemFree(&data);
    return pack;
}

int view(Options o)
{
    if (o.pack.empty())
        o.pack = installedPack();
    if (!APP_OpenPack("wdgview", o.pack))
        return 1;
    if (SYS_FileExist(o.set.c_str()) != 0) {
        std::fprintf(stderr, "wdgview: %s: no such file%s\n", o.set.c_str(),
                     o.pack.empty() ? "" : " (nor in the pack)");
        return 1;
    }
    Framework fw;
    int code = 1;
    if (const char *why = fw.Up()) {
        std::fprintf(stderr, "wdgview: %s\n", why);
    } else if (wdgList *list = wdgLoad(1, o.set.c_str())) {
        wdgi_t *window = wdgGetByType(list, WDG_WINDOW);
        if (!window || !window->window) {
            std::fprintf(stderr, "wdgview: %s: not a widget set (no WINDOW element opens a window)\n", o.set.c_str());
        } else {
            // The extension entry points need a context: the set's window gives the first one.
            wmShowWindow(window->window);
            wmActiveGLPlane(window->window);
            GLINITEXT();
            wdgSetDefaultEventCB(list, report);
            wdgShow(list);
            if (!o.snapshot.empty()) {
                code = snapshot(list, window->window, o.snapshot.c_str()) ? 0 : 1;
                if (code)
                    std::fprintf(stderr, "wdgview: %s: cannot write the picture (%s)\n", o.snapshot.c_str(),
                                 *SYS_FileSaveWhy() ? SYS_FileSaveWhy() : "no picture");
            } else {
                while (!quit && wdgHandleEvent(list) == 0)
                    SYS_Sleep(10);
                code = 0;
            }
        }
        wdgUnload(list);
    } else {
        std::fprintf(stderr, "wdgview: %s: cannot be read\n", o.set.c_str());
    }
    fw.Done();
    return code;
}

}  // namespace

int main(int argc, char **argv)
{
    if (SYS_SwitchVersion(argc, argv, ORV_VERSION))
        return 0;
    for (int i = 1; i < argc; i++)
        if (!strcasecmp(argv[i], "-help") || !strcasecmp(argv[i], "--help") || !strcasecmp(argv[i], "-h"))
            return help(SYS_SwitchProgram(argv[0])), 0;
    Options o;
    std::vector<const char *> framework;
    std::string why;
    if (!parse(argc, argv, &o, &framework, &why))
        return usage(why.c_str());
    // A picture is made unattended: no message may wait for a click.
    if (!o.snapshot.empty())
        SYS_MessageBoxSetUnattended(true);
    return APP_Run(
        framework, [](const void *d) { return view(*static_cast<const Options *>(d)); }, &o);
}
