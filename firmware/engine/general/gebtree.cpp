// An unbalanced binary search tree over fixed-length byte keys compared with memcmp; nodes head
// the callers' records, and a failed find leaves the parent for the insert that follows.
#include "engine/general/gebtree.h"

#include <cstring>

// Keeps records in key order through their links alone, without allocating or rebalancing, so the
// depth depends on the insertion order. Find and insert work as a pair: a failed find leaves the
// last node it compared in lastVisited, and insert hangs the new node there without a second
// descent. Walk and remove depend on the parent links, which insert and remove keep in step with
// the child links.
static int compareKeys(const GeBTree *tree, const void *key, const GeBTreeNode *node);
static GeBTreeNode *leftmost(GeBTreeNode *node);
static void replaceChild(GeBTree *tree, GeBTreeNode *parent, GeBTreeNode *old, GeBTreeNode *child);

void gebtree_init(GeBTree *tree, uint8_t keyLength)
{
    tree->root = nullptr;
    tree->lastVisited = nullptr;
    tree->keyLength = keyLength;
}

GeBTreeNode *gebtree_find(GeBTree *tree, const void *key)
{
    // Cleared first, so that a miss in an empty tree leaves null and the insert makes its node the
    // root.
    tree->lastVisited = nullptr;
    GeBTreeNode *node = tree->root;
    while (node != nullptr) {
        int cmp = compareKeys(tree, key, node);
        if (cmp == 0) return node;
        tree->lastVisited = node;
        node = cmp < 0 ? node->left : node->right;
    }
    return nullptr;
}

void gebtree_insert(GeBTree *tree, GeBTreeNode *node)
{
    GeBTreeNode *parent = tree->lastVisited;
    node->left = nullptr;
    node->right = nullptr;
    node->parent = parent;
    if (parent == nullptr) tree->root = node;
    else if (compareKeys(tree, gebtree_key(node), parent) < 0) parent->left = node;
    else parent->right = node;
}

void gebtree_walk(GeBTree *tree, GeBTreeWalkFn fn)
{
    if (fn == nullptr || tree->root == nullptr) return;
    GeBTreeNode *node = leftmost(tree->root);
    while (node != nullptr) {
        // The callback must not remove this node: its right and parent links are read after the
        // call, and gebtree_remove clears both.
        if (fn(node) == 0) return;
        if (node->right != nullptr) {
            node = leftmost(node->right);
            continue;
        }
        // Climb until we arrive from a left child.
        GeBTreeNode *from = node;
        node = node->parent;
        while (node != nullptr && node->right == from) {
            from = node;
            node = node->parent;
        }
    }
}

void gebtree_remove(GeBTree *tree, GeBTreeNode *node)
{
    GeBTreeNode *parent = node->parent;
    GeBTreeNode *replacement;
    if (node->left != nullptr && node->right != nullptr) {
        // Removing 5 with children 3 and 8, where 8 has left child 6, hangs 3 under 6 and puts 8
        // in 5's place. Order holds because the whole left subtree sorts before 6, though the tree
        // may get deeper.
        GeBTreeNode *low = leftmost(node->right);
        low->left = node->left;
        node->left->parent = low;
        replacement = node->right;
    } else {
        replacement = node->left != nullptr ? node->left : node->right;
    }
    if (replacement != nullptr) replacement->parent = parent;
    replaceChild(tree, parent, node, replacement);
    // A later insert would otherwise hang its node under a record that has left the tree.
    if (tree->lastVisited == node) tree->lastVisited = nullptr;
    node->left = nullptr;
    node->right = nullptr;
    node->parent = nullptr;
}

static int compareKeys(const GeBTree *tree, const void *key, const GeBTreeNode *node)
{
    return std::memcmp(key, gebtree_key(node), tree->keyLength);
}

static GeBTreeNode *leftmost(GeBTreeNode *node)
{
    while (node->left != nullptr) node = node->left;
    return node;
}

static void replaceChild(GeBTree *tree, GeBTreeNode *parent, GeBTreeNode *old, GeBTreeNode *child)
{
    if (parent == nullptr) tree->root = child;
    else if (parent->left == old) parent->left = child;
    else parent->right = child;
}
