// An intrusive singly linked list with head and tail: the node is the first field of each member
// record; append, insert after a node, and removal by linear search.
#include "engine/general/gelist.h"

void gelist_init(GeList *list)
{
    list->head = nullptr;
    list->tail = nullptr;
}

void gelist_append(GeList *list, GeListNode *node) { gelist_insertAfter(list, list->tail, node); }

void gelist_insertAfter(GeList *list, GeListNode *after, GeListNode *node)
{
    if (after == nullptr) {
        node->next = list->head;
        list->head = node;
    } else {
        node->next = after->next;
        after->next = node;
    }
    if (node->next == nullptr) list->tail = node;
}

void gelist_remove(GeList *list, GeListNode *node)
{
    GeListNode *prev = nullptr;
    for (GeListNode *cur = list->head; cur != nullptr; prev = cur, cur = cur->next) {
        if (cur != node) continue;
        if (prev == nullptr) list->head = cur->next;
        else prev->next = cur->next;
        if (list->tail == cur) list->tail = prev;
        return;
    }
}
