// An intrusive doubly linked list: callers own every node and put the links first in their own
// records, so nothing here allocates.
#include "engine/general/gedlist.h"

#include <cstddef>

void gedlist_init(GeDList *list)
{
    list->head = nullptr;
    list->tail = nullptr;
}

void gedlist_append(GeDList *list, GeDListNode *node) { gedlist_insertAfter(list, list->tail, node); }

void gedlist_insertAfter(GeDList *list, GeDListNode *after, GeDListNode *node)
{
    node->prev = after;
    if (after == nullptr) {
        node->next = list->head;
        list->head = node;
    } else {
        node->next = after->next;
        after->next = node;
    }
    if (node->next != nullptr) node->next->prev = node;
    else list->tail = node;
}

void gedlist_unlink(GeDList *list, GeDListNode *node)
{
    if (node->prev != nullptr) node->prev->next = node->next;
    else list->head = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    else list->tail = node->prev;
}
