// Widget sets as a whole: loading from XML, release, show and hide, drawing and event dispatch.
#include <strings.h>

#include <cstring>

#include "base/error.h"
#include "base/mem.h"
#include "base/xml.h"
#include "tm/tm.h"
#include "widgets/wdg_int.h"

// Serial numbers of items over every load of the program, and the loads themselves.
static int32_t serial = 100000000;
// dlg_counter counts calls of wdgLoad. counter counts items created in the current load, including
// those whose init fails, and each wdgLoad resets it.
static int32_t dlg_counter = 100000000;
static int32_t counter;

int wdgInit(void)
{
    // Only clears the last error; nothing else is set up.
    errClear();
    return 0;
}

static bool bad(const void *p)
{
    // Every public call that starts here begins with a cleared last error, so an error of 0
    // afterwards means the call raised none.
    errClear();
    if (!p)
        errSetLastError(SYS_ERR_ARG);
    return !p;
}

static wdgi_t *item_of(SYS_List_t *node)
{
    return static_cast<wdgi_t *>(node->data);
}

static wdgi_t *first_window(wdgList *list)
{
    // List order is file order, so this is the first WINDOW element. A null list gives null.
    for (SYS_List_t *n = list ? list->items : nullptr; n; n = n->next)
        if (item_of(n)->type == WDG_WINDOW)
            return item_of(n);
    return nullptr;
}

static int send(wdgi_t *item, int type)
{
    wm_event_t ev;
    // The event carries only its type and goes straight to the item's kind, outside the busy count
    // that enter and leave keep.
    memset(&ev, 0, sizeof ev);
    ev.type = type;
    return item->widget->event(item, &ev);
}

static void release(wdgList *list);

// --- loading ---

struct Load {
    wdgList *list;
    bool orphan;  // an item came before any WINDOW
    int failed;   // out of memory: the set would be missing items, so the load fails with this code
};

static void free_item(wdgi_t *item)
{
    // Owned texts and font go first, then the item record itself.
    wdg_release_owned(item);
    SYS_MemFree(&item);
}

static void add_item(Load *load, const widget_t *kind, int num, const char *const *attrs, const char *const *values)
{
    wdgi_t *win = first_window(load->list);
    // Items before the first WINDOW get no parent window and draw into a height of 0. The load
    // still returns the set, but with SYS_ERR_NOITEM.
    if (!win && kind->type != WDG_WINDOW)
        load->orphan = true;
    wdgi_t *item = static_cast<wdgi_t *>(SYS_MemGet(sizeof(wdgi_t), "widget item"));
    if (!item) {
        load->failed = SYS_ERR_NOMEM;
        return;
    }
    memset(item, 0, sizeof *item);
    item->widget = kind;
    item->widget_list = load->list;
    // Every item takes the handle of the set's first window, even when later WINDOW elements
    // follow.
    item->parent = win ? win->window : nullptr;
    // z is the next program-wide serial number, unique across all loads.
    item->z = ++serial;
    counter++;
    if (kind->init(item, num, attrs, values) != 0) {
        // A bad element drops out; a lack of memory is no fault of the file.
        if (errGetLastError() == SYS_ERR_NOMEM)
            load->failed = SYS_ERR_NOMEM;
        WDG_LOG("widget", " ! error in initialization: %s\n", kind->name);
        free_item(item);
        return;
    }
    SYS_List_t *items = SYS_ListAddLast(load->list->items, item);
    // The item is initialised by now, so it gets its destroy event to free what its kind set up
    // before the record goes.
    if (!items) {
        load->failed = SYS_ERR_NOMEM;
        send(item, WDG_EV_DESTROY);
        free_item(item);
        return;
    }
    load->list->items = items;
}

static int on_open(SYS_XML_t *h, const char *name, int num, const char *const *attrs, const char *const *values)
{
    Load *load = static_cast<Load *>(h->param);
    // After a lack of memory the remaining elements are ignored, since the load fails anyway.
    if (load->failed)
        return 0;
    // Element names are matched in any case. An element of no known kind is skipped without error.
    for (const widget_t *k = widgets; k->name; k++)
        if (strcasecmp(k->name, name) == 0) {
            add_item(load, k, num, attrs, values);
            break;
        }
    return 0;
}

wdgList *wdgLoad(int type, const char *desc)
{
    errClear();
    dlg_counter++;
    counter = 0;
    SYS_XML_t *xml = SYS_XMLOpen(type, desc);
    if (!xml)
        return nullptr;
    wdgList *list = static_cast<wdgList *>(SYS_MemGet(sizeof(wdgList), "widget set"));
    if (!list) {
        SYS_XMLClose(xml);
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    memset(list, 0, sizeof *list);
    Load load{list, false, 0};
    SYS_XMLSetCB(xml, on_open, nullptr, nullptr, &load);
    // A parse failure that set no error of its own is reported as SYS_ERR_NOMEM.
    if (SYS_XMLParse(xml) != 0 && !load.failed) {
        int code = errGetLastError();
        load.failed = code ? code : SYS_ERR_NOMEM;
    }
    SYS_XMLClose(xml);
    if (load.failed) {
        // A failed load releases everything created so far, so the caller never gets a set with
        // missing items.
        release(list);
        errSetLastError(load.failed);
        return nullptr;
    }
    wdgi_t *win = first_window(list);
    if (win && win->window)
        wmOptions(win->window, WMSETPARAM, reinterpret_cast<intptr_t>(list));
    errClear();
    // A non-null set can still carry SYS_ERR_NOITEM, when it has no WINDOW or items came before
    // one. Callers should check the last error as well as the pointer.
    if (!win || load.orphan)
        errSetLastError(SYS_ERR_NOITEM);
    return list;
}

// --- release, put off while the set is busy with an event ---

static void release(wdgList *list)
{
    WDG_LOG("widget", " - unload widget set.\n");
    // The window's goodbye event must not find the set any more.
    wdgi_t *win = first_window(list);
    if (win && win->window) {
        wmOptions(win->window, WMSETPARAM, 0);
        wmActiveGLPlane(win->window);
    }
    // The raised count makes a wdgUnload from a destroy callback only mark the set pending,
    // instead of releasing it a second time.
    list->dispatching++;
    // The items delete their textures in the set's context, so the windows go last: with no context
    // current the deletes would be lost and the textures stay with the contexts that share them.
    for (SYS_List_t *n = list->items; n; n = n->next)
        if (item_of(n)->type != WDG_WINDOW)
            send(item_of(n), WDG_EV_DESTROY);
    for (SYS_List_t *n = list->items; n; n = n->next)
        if (item_of(n)->type == WDG_WINDOW)
            send(item_of(n), WDG_EV_DESTROY);
    for (SYS_List_t *n = list->items; n; n = n->next)
        free_item(item_of(n));
    // The list nodes go after the items are freed, and the set record goes last.
    SYS_ListRemove(list->items);
    SYS_MemFree(&list);
}

static void enter(wdgList *list)
{
    list->dispatching++;
}

// True when the set was unloaded meanwhile and is gone now.
static bool leave(wdgList *list)
{
    // Only the outermost leave, with the count back at 0, may release. After true, the caller must
    // not touch list again.
    if (--list->dispatching > 0 || !list->unload_pending)
        return false;
    release(list);
    return true;
}

int wdgUnload(wdgList *list)
{
    if (bad(list))
        return -1;
    // Inside an event the set is only marked, and the outermost leave releases it once the
    // handlers are done.
    if (list->dispatching > 0)
        list->unload_pending = 1;
    else
        release(list);
    return 0;
}

// Sends the event to every item in order; stops when a callback unloads the set.
// True when the set is gone.
static bool dispatch(wdgList *list, wm_event_t *ev)
{
    enter(list);
    // Items after the one whose callback unloaded the set get no event.
    for (SYS_List_t *n = list->items; n && !list->unload_pending; n = n->next)
        item_of(n)->widget->event(item_of(n), ev);
    return leave(list);
}

static bool send_all(wdgList *list, int type)
{
    wm_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.type = type;
    return dispatch(list, &ev);
}

// The window manager's handler of every set window.
int wdg_window_handler(wm_event_t *ev)
{
    // After release the window's parameter is 0, so late events of that window are dropped here.
    wdgList *list = reinterpret_cast<wdgList *>(wmOptions(ev->window, WMGETPARAM, 0));
    if (list)
        dispatch(list, ev);
    return 0;
}

static void set_show(wdgList *list, int show)
{
    // Only the flags change; the callers send the matching events.
    for (SYS_List_t *n = list->items; n; n = n->next)
        item_of(n)->show = show;
}

static int draw(wdgList *list)
{
    wdgi_t *win = first_window(list);
    if (!win || !win->window) {
        errSetLastError(SYS_ERR_NOITEM);
        return -1;
    }
    enter(list);
    // Makes the set's context current. Each item then draws in list order, so later elements paint
    // over earlier ones.
    wmActiveGLPlane(win->window);
    wm_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.type = WDG_EV_DRAW;
    wmHANDLE last = nullptr;
    for (SYS_List_t *n = list->items; n && !list->unload_pending; n = n->next) {
        item_of(n)->widget->event(item_of(n), &ev);
        if (item_of(n)->type == WDG_WINDOW)
            last = item_of(n)->window;
    }
    // The buffers of the last WINDOW in the list are swapped, unless a draw callback unloaded the
    // set.
    if (!list->unload_pending && last)
        wmSwapBuffers(last);
    // The result of leave is ignored because the set may be gone after it and is not touched
    // again.
    leave(list);
    return 0;
}

int wdgShow(wdgList *list)
{
    if (bad(list))
        return -1;
    set_show(list, 1);
    // The outer enter keeps the set alive across show and draw. An unload from a show callback
    // only marks it, draw is skipped, and the leave below releases it.
    enter(list);
    send_all(list, WDG_EV_SHOW);
    if (!list->unload_pending)
        draw(list);
    leave(list);
    return 0;
}

int wdgHide(wdgList *list)
{
    if (bad(list))
        return -1;
    set_show(list, 0);
    send_all(list, WDG_EV_HIDE);
    return 0;
}

int wdgDraw(wdgList *list)
{
    if (bad(list))
        return -1;
    return draw(list);
}

int wdgHandleEvent(wdgList *list)
{
    if (bad(list))
        return -1;
    enter(list);
    // Pending window events come back through wdg_window_handler. The enter keeps this set from
    // being freed during the call.
    wmHandleEvents();
    int r = list->unload_pending ? 0 : draw(list);
    leave(list);
    return r;
}

// --- items ---

int wdgUpdate(wdgi_t *item)
{
    if (bad(item))
        return -1;
    // The kind's result is discarded, so the call returns 0 for any non-null item.
    send(item, WDG_EV_UPDATE);
    return 0;
}

wdgi_t *wdgGetByID(wdgList *list, int id)
{
    if (bad(list))
        return nullptr;
    // First match in file order. An item with no ID attribute has id 0 from the zeroed record, so
    // asking for 0 finds the first such item.
    for (SYS_List_t *n = list->items; n; n = n->next)
        if (item_of(n)->id == id)
            return item_of(n);
    errSetLastError(SYS_ERR_NOITEM);
    return nullptr;
}

wdgi_t *wdgGetByType(wdgList *list, int type)
{
    if (bad(list))
        return nullptr;
    for (SYS_List_t *n = list->items; n; n = n->next)
        if (item_of(n)->type == type)
            return item_of(n);
    errSetLastError(SYS_ERR_NOITEM);
    return nullptr;
}

static int replace(wdgi_t *item, char **field, const char *text)
{
    if (bad(item))
        return -1;
    // wdg_set_text has already set SYS_ERR_NOMEM, and the failure returns before any update.
    if (!wdg_set_text(field, text)) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    return wdgUpdate(item);
}

int wdgSetTitle(wdgi_t *item, const char *title)
{
    // For a null item the field is null too; bad in replace refuses it before any use.
    return replace(item, item ? &item->title : nullptr, title);
}

int wdgSetTextureName(wdgi_t *item, const char *name)
{
    // A picture shown under the old name goes; the update loads the new one. A text bitmap stays.
    bool picture = item && (item->type == WDG_IMG || item->type == WDG_BUTTON) && !(item->owned & WDG_OWN_BMP);
    // tmUnload runs first because it still needs the old name, which replace then releases.
    if (picture && item->bmp) {
        tmUnload(item->texture);
        item->bmp = nullptr;
    }
    return replace(item, item ? &item->texture : nullptr, name);
}

int wdgSetPos(wdgi_t *item, int x, int y)
{
    if (bad(item))
        return -1;
    item->x = x;
    item->y = y;
    return wdgUpdate(item);
}

int wdgSetSize(wdgi_t *item, int w, int h)
{
    if (bad(item))
        return -1;
    item->w = w;
    item->h = h;
    return wdgUpdate(item);
}

int wdgGetPos(wdgi_t *item, int *x, int *y)
{
    if (bad(item))
        return -1;
    if (x)
        *x = item->x;
    if (y)
        *y = item->y;
    return 0;
}

int wdgGetSize(wdgi_t *item, int *w, int *h)
{
    if (bad(item))
        return -1;
    if (w)
        *w = item->w;
    if (h)
        *h = item->h;
    return 0;
}

int wdgSetDefaultEventCB(wdgList *list, wdg_callback_t cb)
{
    // A null callback is refused, and only items already in the set get this one.
    if (bad(list) || bad(reinterpret_cast<const void *>(cb)))
        return -1;
    for (SYS_List_t *n = list->items; n; n = n->next)
        item_of(n)->event_callback = cb;
    return 0;
}

int wdgSetEventCB(wdgi_t *item, wdg_callback_t cb)
{
    if (bad(item) || bad(reinterpret_cast<const void *>(cb)))
        return -1;
    item->event_callback = cb;
    return 0;
}

static int set_flag(wdgi_t *item, int32_t wdgi_t::*flag, int value, int event)
{
    if (bad(item))
        return -1;
    // Sets the flag, then sends the event; no redraw follows.
    item->*flag = value;
    send(item, event);
    return 0;
}

int wdgShowWidget(wdgi_t *item)
{
    return set_flag(item, &wdgi_t::show, 1, WDG_EV_SHOW);
}

int wdgHideWidget(wdgi_t *item)
{
    return set_flag(item, &wdgi_t::show, 0, WDG_EV_HIDE);
}

int wdgEnableWidget(wdgi_t *item)
{
    return set_flag(item, &wdgi_t::disabled, 0, WDG_EV_ENABLE);
}

int wdgDisableWidget(wdgi_t *item)
{
    return set_flag(item, &wdgi_t::disabled, 1, WDG_EV_DISABLE);
}

int wdgDrawWidget(wdgi_t *item)
{
    if (bad(item))
        return -1;
    // Unlike draw, this neither makes the window's GL plane current nor swaps buffers.
    send(item, WDG_EV_DRAW);
    return 0;
}

int wdgGetValueInt(wdgi_t *item)
{
    // -1 is also a possible value. A null item is told apart by the last error SYS_ERR_ARG, which
    // bad clears otherwise.
    return bad(item) ? -1 : item->value_int;
}

float wdgGetValueFloat(wdgi_t *item)
{
    return bad(item) ? -1.0f : item->value_float;
}

char *wdgGetValueChar(wdgi_t *item)
{
    return bad(item) ? nullptr : item->value_char;
}
