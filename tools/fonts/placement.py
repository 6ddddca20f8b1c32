"""Placing SMuFL outlines in the program's glyph geometry.

Positions are given in page units (1/720 inch) at the font's nominal size
and reference staff size 50, so that the numbers read like the engraving
parameters they follow: one staff space is 50 page units, y grows upward from
the baseline the drawing code puts at a symbol's anchor.
"""

from outline import SOURCE_UNITS_PER_SPACE, Shape

SPACE = 50  # page units per staff space


class FontSpec:
    def __init__(self, family, file_name, nominal_points, units_per_em=1200):
        self.family = family
        self.file_name = file_name
        self.units_per_em = units_per_em
        # Font units per page unit at the nominal size: Vosk (12 pt) gets
        # 10, Pirn (24 pt) gets 5.
        self.pu = units_per_em / (nominal_points * 10)


class Placer:
    def __init__(self, face, source):
        self.face = face
        self.src = source

    def _fu(self, v):
        return v * self.face.pu

    def smufl(self, name, cp, x=0.0, y=0.0, scale=1.0, sx=1.0, mirror_y=False,
              shape=None, advance=None):
        """The source glyph with its origin at (x, y), `scale` times its
        staff-space size, stretched `sx` more horizontally."""
        gname = self.src.glyph_name(name, cp)
        k = SPACE * self.face.pu / SOURCE_UNITS_PER_SPACE * scale
        shape = shape or Shape()
        shape.add_source(self.src, gname, k * sx, -k if mirror_y else k,
                         self._fu(x), self._fu(y))
        if advance is None:
            advance = x + self.src.advance(name) * SPACE * scale * sx
        shape.advance = max(shape.advance, self._fu(advance))
        return shape

    def extent(self, name, scale=1.0):
        """Bounding box in page units at `scale`."""
        l, b, r, t = self.src.bbox(name)
        f = SPACE * scale
        return l * f, b * f, r * f, t * f

    # Note heads: bottom on the baseline (the head is centred on its staff
    # position half a space higher), stretched to the width the layout gives.
    def head(self, name, cp, width, scale=1.0):
        l, _, r, _ = self.extent(name, scale)
        sx = width / (r - l)
        return self.smufl(name, cp, x=-l * sx, y=SPACE / 2 * scale, scale=scale,
                          sx=sx, advance=width)

    def centred(self, name, cp, cx, bottom=None, middle=None, scale=1.0):
        """Centred on x = cx, with its bottom at `bottom` or its vertical
        middle at `middle`."""
        l, b, r, t = self.extent(name, scale)
        x = cx - (l + r) / 2
        y = bottom - b if bottom is not None else middle - (b + t) / 2
        return self.smufl(name, cp, x=x, y=y, scale=scale, advance=max(x + r, 0))

    def from_left(self, name, cp, y=0.0, scale=1.0):
        """Its left edge on the origin (for glyphs whose outline overhangs
        to the left, such as the italic dynamics)."""
        l, _, r, _ = self.extent(name, scale)
        return self.smufl(name, cp, x=-l, y=y, scale=scale, advance=r - l)

    # Hand-drawn shapes, in page units.
    def rect(self, shape, x0, y0, x1, y1):
        f = self._fu
        shape.add_rect(f(x0), f(y0), f(x1), f(y1))

    def stroke(self, shape, points, width):
        f = self._fu
        shape.add_stroke([(f(x), f(y)) for x, y in points], f(width))

    def polygon(self, shape, points):
        f = self._fu
        shape.add_polygon([(f(x), f(y)) for x, y in points])

    def fallback(self):
        """A hollow box, so that a code with no symbol still shows."""
        s = Shape()
        w, h, t = 40, 60, 4
        f = self._fu
        s.add_polygon([(f(5), 0), (f(5 + w), 0), (f(5 + w), f(h)), (f(5), f(h))])
        s.add_hole([(f(5 + t), f(t)), (f(5 + w - t), f(t)),
                    (f(5 + w - t), f(h - t)), (f(5 + t), f(h - t))])
        s.advance = f(w + 10)
        return s

    def blank(self, advance):
        s = Shape()
        s.advance = self._fu(advance)
        return s
