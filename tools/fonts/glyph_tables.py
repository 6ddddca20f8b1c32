"""What each byte code of Vosk and Pirn draws, and where.

The geometry follows how the engine anchors each symbol (all numbers in page
units, 50 to the staff space, at the font's nominal size):
- note heads: bottom on the baseline, 50 high, as wide as the head widths
  the layout uses (quarter and half 60, whole 80, breve 109), so stems drawn
  at width - 2 touch them;
- accidentals: drawn 20 below the head bottom, so the sign's staff position
  (its SMuFL origin) is at the head centre, 45 up (48 for the double flat,
  which is drawn 23 below);
- rests: baseline 90 below the middle line; the whole rest hangs from the
  line above the middle line;
- stem-up flags: baseline 150 below the stem end; stem-down flags rise from
  the stem end;
- time-signature digits stand on the baseline, two spaces high; common and
  cut time are centred 70 up; repeat dots sit in the spaces either side of
  the line 90 up;
- marks (staccato, tenuto, accents, fermatas, bowings): centred over the
  head (x = 30, cue 25) and stacked from the baseline up;
- clefs (Pirn): the G line, the C clef centre and the F line at 0, 50 and
  100 above the baseline; percussion clefs centred 50 up.
Cue glyphs are the same symbols at CUE times the size, placed for cue heads
(height 0.75 x 50, widths 50 / 70 / 92) on a normal staff.
"""

import math

from outline import Shape
from placement import SPACE

CUE = 0.75      # cue and grace designs, relative to normal
TEMPO = 0.6     # notes inside tempo marks, to sit with 12 pt text
TEMPO_DOT = 0.8

# Normal and cue head widths.
QUARTER_W, WHOLE_W, BREVE_W = 60, 80, 109
CUE_QUARTER_W, CUE_WHOLE_W, CUE_BREVE_W = 50, 70, 92

HEADS = [
    # normal code, cue code, SMuFL name, code point, normal width, cue width
    (141, 130, "noteheadBlack", 0xE0A4, QUARTER_W, CUE_QUARTER_W),
    (197, 244, "noteheadHalf", 0xE0A3, QUARTER_W, CUE_QUARTER_W),
    (189, 243, "noteheadWhole", 0xE0A2, WHOLE_W, CUE_WHOLE_W),
    (225, 239, "noteheadDoubleWhole", 0xE0A0, BREVE_W, CUE_BREVE_W),
    (161, 238, "noteheadDoubleWholeSquare", 0xE0A1, BREVE_W, CUE_BREVE_W),
    (39, 174, "noteheadSquareBlack", 0xE0B9, QUARTER_W, CUE_QUARTER_W),
    (59, 242, "noteheadSquareWhite", 0xE0B8, QUARTER_W, CUE_QUARTER_W),
    (186, 245, "noteheadXBlack", 0xE0A9, QUARTER_W, CUE_QUARTER_W),
    (195, 215, "noteheadXHalf", 0xE0A8, QUARTER_W, CUE_QUARTER_W),
    (179, 249, "noteheadDiamondWhite", 0xE0DD, QUARTER_W, CUE_QUARTER_W),
    (214, 192, "noteheadDiamondBlack", 0xE0DB, QUARTER_W, CUE_QUARTER_W),
    (181, 247, "noteheadDiamondWhiteWide", 0xE0DE, QUARTER_W, CUE_QUARTER_W),
    (178, 248, "noteheadDiamondBlackWide", 0xE0DC, QUARTER_W, CUE_QUARTER_W),
]

ACCIDENTALS = [
    # normal, cue, name, code point, how far below the head bottom it is drawn
    (ord("a"), 129, "accidentalDoubleFlat", 0xE264, 23),
    (ord("s"), 234, "accidentalFlat", 0xE260, 20),
    (ord("d"), 235, "accidentalNatural", 0xE261, 20),
    (ord("f"), 236, "accidentalSharp", 0xE262, 20),
    (ord("g"), 237, "accidentalDoubleSharp", 0xE263, 20),
]

RESTS = [
    (226, 240, "restDoubleWhole", 0xE4E2),
    (ord("Q"), 206, "restWhole", 0xE4E3),
    (ord("W"), 227, "restHalf", 0xE4E4),
    (ord("E"), 228, "restQuarter", 0xE4E5),
    (ord("R"), 229, "rest8th", 0xE4E6),
    (ord("T"), 230, "rest16th", 0xE4E7),
    (ord("Y"), 231, "rest32nd", 0xE4E8),
    (ord("U"), 232, "rest64th", 0xE4E9),
    (ord("I"), 233, "rest128th", 0xE4EA),
    (ord("O"), 175, "restHBar", 0xE4EE),
]
REST_MIDDLE, CUE_REST_MIDDLE = 90, 60

FLAGS_UP = [
    (140, 207, "flag8thUp", 0xE240),
    (167, 183, "flag16thUp", 0xE242),
    (182, 168, "flag32ndUp", 0xE244),
    (196, 160, "flag64thUp", 0xE246),
    (169, 180, "flag128thUp", 0xE248),
]
FLAGS_DOWN = [
    (250, 191, "flag8thDown", 0xE241),
    (198, 185, "flag16thDown", 0xE243),
    (251, 210, "flag32ndDown", 0xE245),
    (194, 212, "flag64thDown", 0xE247),
    (201, 199, "flag128thDown", 0xE249),
]
FLAG_DROP = 150  # stem-up flags: baseline this far below the stem end

# Time-signature digits 0-9 on the Option-digit codes.
DIGIT_CODES = [188, 193, 170, 163, 162, 176, 164, 166, 165, 187]

MARKS = [
    # normal, cue, name, code point, vertical rule
    (ord("1"), 218, "articStaccatoAbove", 0xE4A2, "middle"),
    (ord("2"), 219, "articTenutoAbove", 0xE4A4, "middle"),
    (ord("3"), 220, "fermataAbove", 0xE4C0, "bottom"),
    (ord("4"), 221, "fermataBelow", 0xE4C1, "bottom"),
    (ord("5"), 222, "articAccentAbove", 0xE4A0, "bottom"),
    (ord("6"), 223, "articMarcatoAbove", 0xE4AC, "bottom"),
    (ord("7"), 224, "articMarcatoBelow", 0xE4AD, "bottom"),
]
# Staccato and tenuto are snapped 20 above a line: centred 5 up, they sit in
# the middle of the space. The cue ones are drawn 3 lower.
DOT_MARK_MIDDLE, CUE_DOT_MARK_MIDDLE = 5, 8

DYNAMICS = [
    ("z", "dynamicPPPP", 0xE529), ("x", "dynamicPPP", 0xE52A),
    ("c", "dynamicPP", 0xE52B), ("v", "dynamicPiano", 0xE520),
    ("b", "dynamicMP", 0xE52C), ("n", "dynamicMF", 0xE52D),
    ("m", "dynamicForte", 0xE522), (",", "dynamicFF", 0xE52F),
    (".", "dynamicFFF", 0xE530), ("/", "dynamicFFFF", 0xE531),
]

TEMPO_NOTES = [
    ("q", "metNoteWhole", 0xECA2), ("w", "metNoteHalfUp", 0xECA3),
    ("e", "metNoteQuarterUp", 0xECA5), ("r", "metNote8thUp", 0xECA7),
    ("t", "metNote16thUp", 0xECA9), ("y", "metNote32ndUp", 0xECAB),
    ("u", "metNote64thUp", 0xECAD), ("i", "metNote128thUp", 0xECAF),
]

# Vosk codes that have no symbol of their own yet get the fallback box:
# 92 and 104 are editor-parameter glyphs whose shape nothing describes.
VOSK_UNDESCRIBED = [92, 104]


def vosk_glyphs(p):
    g = {}
    g[32] = p.blank(QUARTER_W)  # blank head and piano-roll indicator

    for n, c, name, cp, w, cw in HEADS:
        g[n] = p.head(name, cp, w)
        g[c] = p.head(name, cp, cw, scale=CUE)

    for n, c, name, cp, below in ACCIDENTALS:
        g[n] = p.smufl(name, cp, y=SPACE / 2 + below)
        g[c] = p.smufl(name, cp, y=SPACE / 2 * CUE + below, scale=CUE)

    for n, c, name, cp in RESTS:
        # The whole rest hangs from the line above the middle line.
        up = SPACE if name == "restWhole" else 0
        g[n] = p.smufl(name, cp, y=REST_MIDDLE + up)
        g[c] = p.smufl(name, cp, y=CUE_REST_MIDDLE + up, scale=CUE)

    for n, c, name, cp in FLAGS_UP:
        g[n] = p.smufl(name, cp, y=FLAG_DROP)
        g[c] = p.smufl(name, cp, y=FLAG_DROP, scale=CUE)
    for n, c, name, cp in FLAGS_DOWN:
        g[n] = p.smufl(name, cp)
        g[c] = p.smufl(name, cp, scale=CUE)

    for d, code in enumerate(DIGIT_CODES):
        g[code] = p.smufl(f"timeSig{d}", 0xE080 + d, y=SPACE)
    g[208] = p.smufl("timeSigCommon", 0xE08A, y=70)
    g[173] = p.smufl("timeSigCutCommon", 0xE08B, y=70)

    # Repeat dots: SMuFL's origin is the bottom staff line.
    g[ord("P")] = p.smufl("repeatDots", 0xE043, y=REST_MIDDLE - 2 * SPACE)

    # Augmentation dots: centred 15 up, the middle of the space whose lower
    # line is 10 below the baseline; the second dot 30 to the right.
    g[ord("o")] = p.smufl("augmentationDot", 0xE1E7, y=15)
    dd = p.smufl("augmentationDot", 0xE1E7, y=15)
    g[ord("p")] = p.smufl("augmentationDot", 0xE1E7, x=30, y=15, shape=dd)

    # Tempo-mark notes, with the kerned dots that follow a flagged note:
    # the dot is pulled back over the flag to sit beside the head.
    for ch, name, cp in TEMPO_NOTES:
        g[ord(ch)] = p.smufl(name, cp, y=SPACE / 2 * TEMPO, scale=TEMPO)
    flag_reach = (p.src.advance("metNote8thUp") - p.src.bbox("metNoteQuarterUp")[2]) * SPACE * TEMPO
    kern = -(flag_reach + 4)
    for single, double, scale in ((ord("["), ord("]"), TEMPO_DOT), (211, 213, TEMPO_DOT * CUE)):
        dot_w = 0.4 * SPACE * scale
        _, b, _, t = p.extent("metAugmentationDot", scale)
        y = SPACE / 2 * TEMPO - (b + t) / 2
        s = p.smufl("metAugmentationDot", 0xECB7, x=kern, y=y, scale=scale, advance=0)
        g[single] = s
        s = p.smufl("metAugmentationDot", 0xECB7, x=kern, y=y, scale=scale, advance=0)
        p.smufl("metAugmentationDot", 0xECB7, x=kern + dot_w * 1.5, y=y, scale=scale,
                shape=s, advance=kern + dot_w * 2.5 + 4)
        g[double] = s

    for n, c, name, cp, rule in MARKS:
        if rule == "middle":
            g[n] = p.centred(name, cp, QUARTER_W / 2, middle=DOT_MARK_MIDDLE)
            g[c] = p.centred(name, cp, CUE_QUARTER_W / 2, middle=CUE_DOT_MARK_MIDDLE, scale=CUE)
        else:
            g[n] = p.centred(name, cp, QUARTER_W / 2, bottom=0)
            g[c] = p.centred(name, cp, CUE_QUARTER_W / 2, bottom=0, scale=CUE)
    g[ord("0")] = p.centred("stringsDownBow", 0xE610, QUARTER_W / 2, bottom=0)
    g[ord("9")] = p.centred("stringsUpBow", 0xE612, QUARTER_W / 2, bottom=0)

    for ch, name, cp in DYNAMICS:
        g[ord(ch)] = p.from_left(name, cp)
    g[ord("8")] = p.from_left("ornamentTrill", 0xE566)
    g[ord("-")] = p.from_left("keyboardPedalPed", 0xE650)
    g[ord("=")] = p.from_left("keyboardPedalUp", 0xE655)

    # Tremolo strokes: centred 20 right of where they are drawn (the stem),
    # standing on the baseline.
    for ch, name, cp in (("j", "tremolo1", 0xE220), ("k", "tremolo2", 0xE221),
                         ("l", "tremolo3", 0xE222)):
        g[ord(ch)] = p.centred(name, cp, 20, bottom=0)
    return g


# Pirn: clefs at 24 pt, special accidentals, bends and the fret grid.
CLEFS = [
    # code, name, code point, scale, the SMuFL origin's height above the baseline
    ("q", "gClef", 0xE050, 1.0, 0),
    ("u", "gClef8vb", 0xE052, 1.0, 0),
    ("w", "gClefChange", 0xE07A, 1.0, 0),
    ("e", "cClef", 0xE05C, 1.0, SPACE),
    ("r", "cClefChange", 0xE07B, 1.0, SPACE),
    ("t", "fClef", 0xE062, 1.0, 2 * SPACE),
    ("y", "fClefChange", 0xE07C, 1.0, 2 * SPACE),
]
# The octave-down treble clef at clef-change size: the change-size G clef is
# the normal one scaled by this much.
CLEF_CHANGE_SCALE = 1.76 / 2.684

SPECIAL_ACCIDENTALS = [
    ("'", "accidentalThreeQuarterTonesSharpStein", 0xE283),
    (";", "accidentalQuarterToneSharpStein", 0xE282),
    ("b", "accidentalSharp", 0xE262),
    ("c", "accidentalQuarterToneFlatArrowUp", 0xE270),
    ("g", "accidentalQuarterToneFlatStein", 0xE280),
    ("h", "accidentalThreeQuarterTonesFlatZimmermann", 0xE281),
    ("j", "accidentalNarrowReversedFlat", 0xE284),
    ("k", "accidentalParensLeft", 0xE26A),
    ("l", "accidentalParensRight", 0xE26B),
    ("n", "accidentalThreeQuarterTonesSharpArrowUp", 0xE274),
    ("v", "accidentalQuarterToneSharpArrowDown", 0xE275),
    ("x", "accidentalFlat", 0xE260),
    ("z", "accidentalThreeQuarterTonesFlatArrowDown", 0xE271),
]

# Fret grid: six strings, five frets, typed as frame, then per string a dot
# and a bar. Each dot or bar glyph advances half a string step, so that the
# grave accent (nothing) can stand for either.
STRING_STEP = 34          # page units at 24 pt
FRET_STEP = 40
FRETS = 5
GRID_LINE = 4
NUT = 16
FRAME_LEFT = 4            # first string's x


def one_bar_clef(p):
    """The left bar of the two-bar percussion clef."""
    l, b, r, t = p.extent("unpitchedPercussionClef1")
    s = Shape()
    # Each of the source's two bars is 160/382 of its width.
    bar = (r - l) * 160 / 382
    p.rect(s, 0, SPACE + b, bar, SPACE + t)
    s.advance = p._fu(bar * 1.9)
    return s


def bend(p, down):
    """A bend arrow: a quarter curve from the origin up (or down) to the
    right, ending in an arrowhead."""
    w, h, line, head_w, head_h = 40, 60, 5, 18, 20
    sign = -1 if down else 1
    pts = []
    steps = 24
    for i in range(steps + 1):
        a = math.pi / 2 * i / steps
        pts.append((w * math.sin(a), sign * (h - head_h) * (1 - math.cos(a))))
    s = Shape()
    p.stroke(s, pts, line)
    tip = sign * h
    base = sign * (h - head_h - 1)
    p.polygon(s, [(w - head_w / 2, base), (w + head_w / 2, base), (w, tip)])
    s.advance = p._fu(w + head_w / 2 + 4)
    return s


def fret_frame(p, nut):
    s = Shape()
    width = STRING_STEP * 5
    height = FRET_STEP * FRETS
    half = GRID_LINE / 2
    for i in range(6):
        x = FRAME_LEFT + i * STRING_STEP
        p.rect(s, x - half, 0, x + half, height)
    for f in range(FRETS + 1):
        y = f * FRET_STEP
        top = NUT if (nut and f == FRETS) else GRID_LINE
        p.rect(s, FRAME_LEFT - half, y - half, FRAME_LEFT + width + half,
               y - half + top)
    s.advance = p._fu(FRAME_LEFT)
    return s


def fret_y(fret):
    """Middle of a fret's cell; fret 1 is next to the nut."""
    return (FRETS - fret + 0.5) * FRET_STEP


def pirn_glyphs(p):
    g = {}
    g[32] = p.blank(SPACE)
    for ch, name, cp, scale, up in CLEFS:
        g[ord(ch)] = p.smufl(name, cp, y=up, scale=scale)
    g[ord("i")] = p.smufl("gClef8vb", 0xE052, scale=CLEF_CHANGE_SCALE)

    # Percussion clefs, centred on the middle line. The cue codes are drawn
    # at 14 pt, which already makes them small: they share the design.
    for ch in "[]":
        g[ord(ch)] = p.smufl("unpitchedPercussionClef1", 0xE069, y=SPACE)
    for ch in "df":
        g[ord(ch)] = p.smufl("unpitchedPercussionClef2", 0xE06A, y=SPACE)
    for ch in "op":
        g[ord(ch)] = one_bar_clef(p)

    for ch, name, cp in SPECIAL_ACCIDENTALS:
        g[ord(ch)] = p.smufl(name, cp, y=SPACE / 2 + 20)

    g[ord("(")] = bend(p, down=False)
    g[ord(")")] = bend(p, down=True)

    g[ord("a")] = fret_frame(p, nut=True)
    g[ord("A")] = fret_frame(p, nut=False)
    half_step = STRING_STEP / 2
    g[ord("`")] = p.blank(half_step)
    above_nut = FRETS * FRET_STEP + NUT + 14
    g[ord("9")] = p.centred("fretboardX", 0xE859, 0, middle=above_nut)
    g[ord("0")] = p.centred("fretboardO", 0xE85A, 0, middle=above_nut)
    for fret in range(1, 6):
        s = p.centred("fretboardFilledCircle", 0xE858, 0, middle=fret_y(fret))
        s.advance = p._fu(half_step)
        g[ord(str(fret))] = s
    for fret, ch in zip(range(1, 6), "!@#$%"):
        s = Shape()
        y = fret_y(fret)
        p.rect(s, -half_step, y - 6, half_step, y + 6)
        s.advance = p._fu(half_step)
        g[ord(ch)] = s
    for ch in "90":
        g[ord(ch)].advance = p._fu(half_step)
    return g
