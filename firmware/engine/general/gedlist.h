// Intrusive doubly linked list: the caller owns every node and puts GeDListNode first in
// its own record. Nothing here allocates.
#pragma once

struct GeDListNode {
    GeDListNode *prev;
    GeDListNode *next;
};

struct GeDList {
    GeDListNode *head;
    GeDListNode *tail;
};

void gedlist_init(GeDList *list);
void gedlist_append(GeDList *list, GeDListNode *node);
// Behind `after`, or at the head when `after` is NULL.
void gedlist_insertAfter(GeDList *list, GeDListNode *after, GeDListNode *node);
// The node's own links keep their old values; a caller reusing the node sets them anew.
void gedlist_unlink(GeDList *list, GeDListNode *node);
