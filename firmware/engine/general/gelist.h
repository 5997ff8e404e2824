// Intrusive singly linked list: GeListNode is the first field of each member record.
#pragma once

struct GeListNode {
    GeListNode *next;
};

struct GeList {
    GeListNode *head;
    GeListNode *tail;
};

void gelist_init(GeList *list);
void gelist_append(GeList *list, GeListNode *node);
// Behind `after`, or at the head when `after` is NULL.
void gelist_insertAfter(GeList *list, GeListNode *after, GeListNode *node);
// Linear search by address; a node that is not in the list leaves it unchanged.
void gelist_remove(GeList *list, GeListNode *node);
