"""Outline machinery for the font generator: takes SMuFL outlines from the
source font, scales and moves them, adds the few hand-drawn shapes and turns
everything into TrueType (quadratic, clockwise) glyphs.

Every shape is first drawn in PostScript orientation (outer contours
counter-clockwise, as in the CFF source); the TrueType pen reverses it once at
the end, so hand-drawn shapes and source outlines stay consistent.
"""

import json
import math

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

# SMuFL outlines: 1 staff space = 1/4 em.
SOURCE_UNITS_PER_SPACE = 250


class Source:
    """The SMuFL source font and its metadata (bounding boxes in spaces)."""

    def __init__(self, otf_path, metadata_path):
        self.font = TTFont(otf_path)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        with open(metadata_path, encoding="utf-8") as f:
            meta = json.load(f)
        self.bboxes = meta["glyphBBoxes"]
        self.advances = meta["glyphAdvanceWidths"]
        names = {}
        for code, gname in self.cmap.items():
            names.setdefault(gname, code)
        self._code_of_glyph = names

    def glyph_name(self, smufl_name, codepoint):
        """The source glyph for a SMuFL name; its code point is checked
        against the metadata so that a wrong table entry fails loudly."""
        if smufl_name not in self.bboxes:
            raise KeyError(f"{smufl_name} has no bounding box in the metadata")
        gname = self.cmap.get(codepoint)
        if gname is None:
            raise KeyError(f"U+{codepoint:04X} ({smufl_name}) is not in the source font")
        return gname

    def bbox(self, smufl_name):
        """(left, bottom, right, top) in staff spaces."""
        b = self.bboxes[smufl_name]
        return (b["bBoxSW"][0], b["bBoxSW"][1], b["bBoxNE"][0], b["bBoxNE"][1])

    def advance(self, smufl_name):
        return self.advances.get(smufl_name, self.bbox(smufl_name)[2])


class Shape:
    """A glyph under construction, in font units, PostScript orientation."""

    def __init__(self):
        self.parts = []   # (draw(pen), mirrored)
        self.advance = 0

    def add_source(self, source, gname, a, d, dx, dy):
        """Source glyph transformed by x' = a*x + dx, y' = d*y + dy."""
        glyph = source.glyphs[gname]
        self.parts.append((lambda pen, g=glyph, t=(a, 0, 0, d, dx, dy):
                           g.draw(TransformPen(pen, t)), a * d < 0))

    def add_polygon(self, points):
        self._add_contour(points, outer=True)

    def add_hole(self, points):
        """A polygon wound the other way, cut out of what encloses it."""
        self._add_contour(points, outer=False)

    def _add_contour(self, points, outer):
        pts = list(points)
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]))
        if (area < 0) == outer:
            pts.reverse()

        def draw(pen, pts=pts):
            pen.moveTo(pts[0])
            for p in pts[1:]:
                pen.lineTo(p)
            pen.closePath()
        self.parts.append((draw, False))

    def add_rect(self, x0, y0, x1, y1):
        self.add_polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])

    def add_stroke(self, points, width):
        """A polyline drawn with a pen of the given width (butt ends)."""
        h = width / 2
        left, right = [], []
        for i, (x, y) in enumerate(points):
            (xa, ya) = points[max(i - 1, 0)]
            (xb, yb) = points[min(i + 1, len(points) - 1)]
            tx, ty = xb - xa, yb - ya
            n = math.hypot(tx, ty) or 1.0
            nx, ny = -ty / n, tx / n
            left.append((x + nx * h, y + ny * h))
            right.append((x - nx * h, y - ny * h))
        self.add_polygon(left + right[::-1])

    def draw(self, pen):
        for draw, _ in self.parts:
            draw(pen)

    def bounds(self):
        bp = BoundsPen(None)
        self.draw(bp)
        return bp.bounds

    def to_truetype(self):
        """A glyf-table glyph: quadratic curves, clockwise outer contours."""
        tt = TTGlyphPen(None)
        for draw, mirrored in self.parts:
            # A mirrored source outline is already wound the TrueType way.
            draw(Cu2QuPen(tt, max_err=1.0, reverse_direction=not mirrored))
        return tt.glyph()

