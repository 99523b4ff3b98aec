// Doubly linked list; a list is its first node, the empty list is null. Nodes do not own their data.
#pragma once

struct SYS_List_t {
    void *data;
    SYS_List_t *prev;
    SYS_List_t *next;
};

SYS_List_t *SYS_ListAddFirst(SYS_List_t *list, void *data);
SYS_List_t *SYS_ListAddLast(SYS_List_t *list, void *data);
SYS_List_t *SYS_ListDelItem(SYS_List_t *list, void *data);
int SYS_ListRemove(SYS_List_t *list);
