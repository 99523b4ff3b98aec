/*
 * Builds and edits the doubly linked list of list.h, whose handle is its first node. The add and
 * delete calls return the head to keep. Each node comes from SYS_MemGet and goes back through
 * SYS_MemFree, while the data pointers stay the caller's.
 */
#include "base/list.h"

#include "base/error.h"
#include "base/mem.h"

static SYS_List_t *new_node(void *data, const char *info)
{
    SYS_List_t *n = (SYS_List_t *)SYS_MemGet(sizeof(SYS_List_t), info);
    if (!n) {
        errSetLastError(SYS_ERR_NOMEM);
        return nullptr;
    }
    n->data = data;
    return n;
}

SYS_List_t *SYS_ListAddFirst(SYS_List_t *list, void *data)
{
    errClear();
    if (!data) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    SYS_List_t *n = new_node(data, "SYS_ListAddFirst");
    if (!n)
        return nullptr;
    n->next = list;
    if (list)
        list->prev = n;
    return n;
}

SYS_List_t *SYS_ListAddLast(SYS_List_t *list, void *data)
{
    errClear();
    if (!data) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    SYS_List_t *n = new_node(data, "SYS_ListAddLast");
    if (!n)
        return nullptr;
    if (!list)
        return n;
    // Appending walks to the end, so passing a node near the end, as the phrase loader does, keeps
    // it cheap. The head given is returned unless the list was empty.
    SYS_List_t *last = list;
    while (last->next)
        last = last->next;
    last->next = n;
    n->prev = last;
    return list;
}

SYS_List_t *SYS_ListDelItem(SYS_List_t *list, void *data)
{
    errClear();
    if (!list || !data) {
        errSetLastError(SYS_ERR_ARG);
        return nullptr;
    }
    SYS_List_t *n = list;
    // Matching is by pointer, and only the first node holding data is removed. Data that is absent
    // leaves the list as it was, with no error.
    while (n && n->data != data)
        n = n->next;
    if (!n)
        return list;
    // Removing the head makes its successor the new head, which is null when it was the only node.
    if (n->prev)
        n->prev->next = n->next;
    else
        list = n->next;
    if (n->next)
        n->next->prev = n->prev;
    SYS_MemFree(&n);
    return list;
}

int SYS_ListRemove(SYS_List_t *list)
{
    errClear();
    if (!list) {
        errSetLastError(SYS_ERR_ARG);
        return -1;
    }
    while (list) {
        SYS_List_t *next = list->next;
        SYS_MemFree(&list);
        list = next;
    }
    return 0;
}
