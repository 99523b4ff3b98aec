// GROUP: shows, hides, enables and disables its members together.
#include <strings.h>

#include "base/error.h"
#include "base/mem.h"
#include "widgets/wdg_int.h"

static int group_init(wdgi_t *item, int num, const char *const *attrs, const char *const *values)
{
    item->type = WDG_GROUP;
    if (wdgProcessDefaultParams(item, num, attrs, values, 1) != 0)
        return -1;
    int count = 0;
    for (int i = 0; i < num; i++)
        count += attrs[i] && strcasecmp(attrs[i], "WID") == 0;
    // An empty member list is no list: such a group stays out of the set. A bad element, not a lack of
    // memory, which would fail the whole load.
    if (count == 0) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    item->wids = static_cast<int32_t *>(SYS_MemGet(sizeof(int32_t) * size_t(count), "WID list"));
    if (!item->wids) {
        errSetLastError(SYS_ERR_NOMEM);
        return -1;
    }
    for (int i = 0; i < num; i++)
        if (attrs[i] && strcasecmp(attrs[i], "WID") == 0)
            item->wids[item->nr_wids++] = wdg_int(values[i]);
    WDG_LOG("widget][group", " - new widget: %s (%d) : id: %d\n", item->widget->name, item->type, item->id);
    return 0;
}

// The groups being walked, outermost first: a group met again on its own walk is skipped, so groups
// that list themselves or each other end.
enum { MAX_NESTING = 64 };
static const wdgi_t *walking[MAX_NESTING];
static int depth;

static bool on_walk(const wdgi_t *group)
{
    for (int i = 0; i < depth; i++)
        if (walking[i] == group)
            return true;
    return false;
}

static void apply(wdgi_t *member, int type)
{
    switch (type) {
    case WDG_EV_SHOW: member->show = 1; break;
    case WDG_EV_HIDE: member->show = 0; break;
    case WDG_EV_ENABLE: member->disabled = 0; break;
    case WDG_EV_DISABLE: member->disabled = 1; break;
    default: break;
    }
}

// Members get the change of state only, not the event: a nested group gets the event and ends the walk.
static void walk(wdgi_t *group, wm_event_t *ev)
{
    if (depth == MAX_NESTING)
        return;
    walking[depth++] = group;
    for (int i = 0; i < group->nr_wids; i++) {
        wdgi_t *member = wdgGetByID(group->widget_list, group->wids[i]);
        if (!member)
            continue;
        if (member->type != WDG_GROUP) {
            apply(member, ev->type);
            continue;
        }
        if (on_walk(member))
            continue;
        member->widget->event(member, ev);
        break;
    }
    depth--;
}

static int group_event(wdgi_t *item, wm_event_t *ev)
{
    switch (ev->type) {
    case WDG_EV_SHOW:
    case WDG_EV_HIDE:
    case WDG_EV_ENABLE:
    case WDG_EV_DISABLE:
    case WDG_EV_DRAW: walk(item, ev); return 0;
    case WDG_EV_DESTROY:
        if (item->wids)
            SYS_MemFree(&item->wids);
        item->nr_wids = 0;
        return 0;
    default: return 0;
    }
}

const widget_t widget_group = {"GROUP", WDG_GROUP, group_init, group_event};
