#!/usr/bin/python3
"""Builds VOSK.TTF and PIRN.TTF from a SMuFL font (OTF + metadata.json).

usage: build_fonts.py SOURCE.otf METADATA.json OUTPUT_DIR

Each byte code 32-255 is reachable both at U+0020-U+00FF and at
U+F020-U+F0FF (the symbol-font convention), so text drawn as Latin-1 or as
U+F000 + byte reaches the same glyph. Codes with no symbol get a hollow box.
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString

from glyph_tables import pirn_glyphs, vosk_glyphs
from outline import Source
from placement import FontSpec, Placer

VERSION = "1.000"
RELEASED = "Mon Jan  6 00:00:00 2025"
NOTICE = ("Copyright (c) 2019, Steinberg Media Technologies GmbH, with Reserved "
          "Font Name \"Bravura\". Modified outlines and layout under new names "
          "for the Vorn music editor.")
LICENCE = ("This Font Software is licensed under the SIL Open Font License, "
           "Version 1.1. This license is available with a FAQ at: "
           "https://openfontlicense.org")
LICENCE_URL = "https://openfontlicense.org"


def is_fallback_code(code):
    """Codes that get the hollow box when the table has nothing for them."""
    return code > 32


def build(face, designs, placer, out_path):
    fallback = placer.fallback()
    order = [".notdef"]
    shapes = {".notdef": fallback}
    cmap = {}
    for code in range(32, 256):
        shape = designs.get(code)
        if shape is None:
            if not is_fallback_code(code):
                continue
            shape = fallback
        name = f"c{code:03d}"
        order.append(name)
        shapes[name] = shape
        cmap[code] = name
        cmap[0xF000 + code] = name

    glyf = {name: shapes[name].to_truetype() for name in order}
    fb = FontBuilder(face.units_per_em, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyf)
    metrics = {}
    glyf_table = fb.font["glyf"]
    y_min, y_max = 0, 0
    for name in order:
        g = glyf_table[name]
        g.recalcBounds(glyf_table)
        lsb = getattr(g, "xMin", 0) if g.numberOfContours else 0
        metrics[name] = (max(0, round(shapes[name].advance)), lsb)
        if g.numberOfContours:
            y_min, y_max = min(y_min, g.yMin), max(y_max, g.yMax)
    fb.setupHorizontalMetrics(metrics)
    # Line spacing as for a text face of the nominal size; the outlines reach
    # far beyond it, which the Windows clipping box must cover.
    ascent, descent = round(face.units_per_em * 0.8), round(face.units_per_em * 0.25)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable({
        "copyright": NOTICE,
        "familyName": face.family,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{face.family}-Regular-{VERSION}",
        "fullName": face.family,
        "version": f"Version {VERSION}",
        "psName": face.family,
        "licenseDescription": LICENCE,
        "licenseInfoURL": LICENCE_URL,
    })
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=max(ascent, y_max), usWinDescent=max(descent, -y_min),
                achVendID="VORN", fsType=0,
                ulCodePageRange1=1, ulUnicodeRange1=1 | 2)
    fb.setupPost()
    fb.setupHead(unitsPerEm=face.units_per_em, fontRevision=float(VERSION))
    # A fixed date, so that rebuilding from the same source gives the same bytes.
    fb.font["head"].created = fb.font["head"].modified = timestampFromString(RELEASED)
    fb.save(out_path)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    source = Source(argv[1], argv[2])
    out = argv[3]
    vosk = FontSpec("Vosk", "VOSK.TTF", 12)
    pirn = FontSpec("Pirn", "PIRN.TTF", 24)
    for face, table in ((vosk, vosk_glyphs), (pirn, pirn_glyphs)):
        placer = Placer(face, source)
        build(face, table(placer), placer, f"{out}/{face.file_name}")


if __name__ == "__main__":
    main(sys.argv)
