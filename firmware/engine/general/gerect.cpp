// The firmware's rectangle with inclusive bounds and y growing upward: overlap, intersection,
// extension by a point, and the four strips left when one rectangle is cut out of another.
#include "engine/general/gerect.h"

int gerect_overlaps(const Rect *a, const Rect *b)
{
    return !(a->left > b->right || a->bottom > b->top || a->right < b->left || a->top < b->bottom);
}

int gerect_intersect(Rect *out, const Rect *a, const Rect *b)
{
    if (!gerect_overlaps(a, b)) return 0;
    out->left = a->left > b->left ? a->left : b->left;
    out->bottom = a->bottom > b->bottom ? a->bottom : b->bottom;
    out->right = a->right < b->right ? a->right : b->right;
    out->top = a->top < b->top ? a->top : b->top;
    return 1;
}

void gerect_extend(Rect *r, int32_t x, int32_t y)
{
    if (x < r->left) r->left = x;
    else if (x > r->right) r->right = x;
    if (y < r->bottom) r->bottom = y;
    else if (y > r->top) r->top = y;
}

void gerect_subtract(const Rect *outer, const Rect *inner, Rect out[4])
{
    out[GERECT_ABOVE] = {outer->left, inner->top + 1, outer->right, outer->top};
    out[GERECT_BELOW] = {outer->left, outer->bottom, outer->right, inner->bottom - 1};
    out[GERECT_LEFT] = {outer->left, inner->bottom, inner->left - 1, inner->top};
    out[GERECT_RIGHT] = {inner->right + 1, inner->bottom, outer->right, inner->top};
}
