// Unbalanced binary search tree over fixed-length byte keys (compared as memcmp).
// GeBTreeNode starts each member record and the key bytes follow it directly.
#pragma once

#include <cstdint>

struct GeBTreeNode {
    GeBTreeNode *left;
    GeBTreeNode *right;
    GeBTreeNode *parent;
    // keyLength key bytes follow here
};

struct GeBTree {
    GeBTreeNode *root;
    GeBTreeNode *lastVisited;
    uint8_t keyLength;
};

// Return 0 to stop the walk.
using GeBTreeWalkFn = int (*)(GeBTreeNode *node);

inline uint8_t *gebtree_key(GeBTreeNode *node) { return reinterpret_cast<uint8_t *>(node + 1); }
inline const uint8_t *gebtree_key(const GeBTreeNode *node) { return reinterpret_cast<const uint8_t *>(node + 1); }

void gebtree_init(GeBTree *tree, uint8_t keyLength);
// Leaves in lastVisited the node under which a missing key belongs.
GeBTreeNode *gebtree_find(GeBTree *tree, const void *key);
// Only directly after a failed gebtree_find for the same key.
void gebtree_insert(GeBTree *tree, GeBTreeNode *node);
void gebtree_walk(GeBTree *tree, GeBTreeWalkFn fn);
void gebtree_remove(GeBTree *tree, GeBTreeNode *node);
