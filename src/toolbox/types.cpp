/*
 * Point and rectangle helpers that work on their arguments alone.
 */
#include "toolbox/types.h"

#include <algorithm>

void SetPt(Point *pt, int32_t h, int32_t v)
{
    pt->h = h;
    pt->v = v;
}

void Pt2Rect(Point pt1, Point pt2, Rect *rect)
{
    rect->left = std::min(pt1.h, pt2.h);
    rect->right = std::max(pt1.h, pt2.h);
    rect->top = std::min(pt1.v, pt2.v);
    rect->bottom = std::max(pt1.v, pt2.v);
}

Boolean __PtInRect(Point pt, const Rect *r)
{
    // With left 2 and right 5, h from 2 to 4 passes; equal sides admit nothing.
    return pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}
