#!/usr/bin/python3
"""Draws every symbol of VOSK.TTF and PIRN.TTF with its byte code into one
PNG, for a person to check the shapes and their placement.

usage: contact_sheet.py FONT_DIR OUTPUT.png

Both fonts are drawn at the same staff-space size (25 pixels), so Vosk at
12 pt and Pirn at 24 pt compare as on the page. In each cell the red line is
the baseline, the blue tick the origin and the green tick the advance; the
grey lines are a five-line staff placed the way the symbol is usually
anchored (rests and clefs on their staff, everything else with the baseline
on the bottom line).
"""

import sys

from fontTools.ttLib import TTFont
from PIL import Image, ImageDraw, ImageFont

SPACE_PX = 25
COLUMNS = 12
CELL_W, CELL_H = 190, 230
LABEL_H = 18
BASELINE_Y = 150     # from the top of a cell's drawing area
FRET_GRIDS = ["a5`4`0`0`0`5`", "A1!`!`!`!`!1`", "a9`3`2`0`1`0`", "A9`9`2@2`2`2`"]


def symbol_codes(path):
    """Codes whose glyph is not the fallback box (which is .notdef's)."""
    font = TTFont(path)
    glyf = font["glyf"]
    cmap = font.getBestCmap()
    notdef = glyf[".notdef"]
    codes = []
    for code in range(32, 256):
        name = cmap.get(code)
        if name is None:
            continue
        g = glyf[name]
        same = (g.numberOfContours == notdef.numberOfContours and
                g.numberOfContours > 0 and
                list(g.coordinates) == list(notdef.coordinates))
        if not same:
            codes.append(code)
    return codes, font


def staff_middle_pu(font_name, code):
    """Where the staff's middle line is, in page units above the baseline,
    for the symbols the engine draws relative to the middle line."""
    if font_name == "Vosk":
        rests = set(map(ord, "QWERTYUIOP")) | {226}
        cue_rests = {175, 206, 227, 228, 229, 230, 231, 232, 233, 240}
        if code in cue_rests:
            return 60
        if code in rests:
            return 90
        if code in (173, 208):
            return 70
        return 100
    return 50  # Pirn clefs: baseline on the second line


def draw_cell(draw, font, font_name, code, x0, y0, pixels_per_pu, label_font):
    draw.rectangle([x0, y0, x0 + CELL_W - 1, y0 + CELL_H - 1], outline=(200, 200, 200))
    draw.text((x0 + 4, y0 + 2), f"{code}  {chr(code) if 32 < code < 127 else ''}",
              fill=(0, 0, 0), font=label_font)
    ox = x0 + 50
    base = y0 + LABEL_H + BASELINE_Y
    middle = staff_middle_pu(font_name, code) * pixels_per_pu
    for line in range(-2, 3):
        y = base - middle - line * SPACE_PX
        draw.line([x0 + 4, y, x0 + CELL_W - 5, y], fill=(190, 190, 190))
    draw.line([x0 + 4, base, x0 + CELL_W - 5, base], fill=(230, 80, 80))
    draw.line([ox, base - 6, ox, base + 6], fill=(60, 60, 230))
    advance = font.getlength(chr(code))
    draw.line([ox + advance, base - 4, ox + advance, base + 4], fill=(40, 160, 40))
    draw.text((ox, base), chr(code), font=font, fill=(0, 0, 0), anchor="ls")


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    font_dir, out = argv[1], argv[2]
    sections = []
    for file_name, family, points in (("VOSK.TTF", "Vosk", 12), ("PIRN.TTF", "Pirn", 24)):
        path = f"{font_dir}/{file_name}"
        codes, tt = symbol_codes(path)
        # Pixel size so that one staff space (50 page units) is SPACE_PX.
        px_per_pu = SPACE_PX / 50
        em_px = round(points * 10 * px_per_pu)
        # Basic layout: no shaping, so that codes such as 173 (a soft hyphen
        # in Latin-1) are drawn as the glyph the cmap names.
        face = ImageFont.truetype(path, em_px, layout_engine=ImageFont.Layout.BASIC)
        sections.append((family, face, codes, px_per_pu))
    label_font = ImageFont.truetype("DejaVuSans.ttf", 13)
    heading = 30
    rows = sum((len(c) + COLUMNS - 1) // COLUMNS for _, _, c, _ in sections)
    img = Image.new("RGB", (COLUMNS * CELL_W, rows * CELL_H + heading * len(sections) + 200),
                    "white")
    draw = ImageDraw.Draw(img)
    y = 0
    for family, font, codes, px_per_pu in sections:
        draw.text((6, y + 6), f"{family}: {len(codes)} symbols", fill=(0, 0, 0), font=label_font)
        y += heading
        for i, code in enumerate(codes):
            col, row = i % COLUMNS, i // COLUMNS
            draw_cell(draw, font, family, code, col * CELL_W, y + row * CELL_H,
                      px_per_pu, label_font)
        y += ((len(codes) + COLUMNS - 1) // COLUMNS) * CELL_H
    # Fret grids as the helper types them: frame, then a dot and a bar per
    # string.
    _, pirn, _, _ = sections[1]
    draw.text((6, y + 6), "Pirn fret grids", fill=(0, 0, 0), font=label_font)
    for i, text in enumerate(FRET_GRIDS):
        x0 = 20 + i * 380
        draw.text((x0, y + 30), text, fill=(0, 0, 0), font=label_font)
        draw.text((x0, y + heading + 150), text, font=pirn, fill=(0, 0, 0), anchor="ls")
    img.save(out, optimize=True)


if __name__ == "__main__":
    main(sys.argv)
