#!/usr/bin/python3
"""Writes the Standard MIDI Files of the whole-track import test, and
import_cases.txt, what each import must give.

The music is written here as notated values (in quarters) and played as a
player would: notes let go a little early, legato chords overlapping the
next, drums struck short. Each division of the test gets its own file, so a
rounding that depends on the division shows. Needs python3-mido. Run from
this folder; the files are committed beside this script.

import_cases.txt: for each import a "case" line (file, division, track, metronome
setting or -1 for the one the dialog offers, Simple Triplets, first and
last channel from 1), its "meter" lines (beats, beat unit, measures) and
one "note" line per key (key, start and notated duration in file ticks,
velocity).
"""
from fractions import Fraction as F

import mido

DIVISIONS = (96, 120, 384, 480, 960)
EIGHTH_BEAT, QUARTER_BEAT = -1, 4

# Meters of the files: (beats, unit, measures).
METERS = [(4, 4, 2), (3, 4, 1), (4, 4, 2)]


def q(*values):
    return [F(v) for v in values]


def line(start, values, keys, chord=False):
    """Notes one after another from start: values in quarters, keys one
    for each value (None a rest; a tuple a chord)."""
    notes, t = [], F(start)
    for v, k in zip(values, keys):
        v = F(v)
        if k is not None:
            for key in (k if isinstance(k, tuple) else (k,)):
                notes.append((key, t, v))
        t += v
    return notes


# A subject in sixteenths and dotted values, a half note tied over the
# first bar line and a rest; measures of 4/4, 4/4, 3/4, 4/4, 4/4.
MELODY = line(0, q(1, "1/2", "1/4", "1/4", "3/4", "1/4", 2,
                   "1/4", "1/4", "1/4", "1/4", "1/2", "1/2", 1,
                   1, "3/2", "1/2",
                   "1/4", "3/4", "1/2", "1/2", 2,
                   4),
              [62, 69, 67, 65, 64, 62, 61,
               62, 64, 65, 67, 69, None, 70,
               69, 67, 65,
               62, 64, 65, 67, 69,
               62])

# Chords of two to four keys, played legato; one held over a bar line.
CHORDS = line(0, q(2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 4),
              [(50, 57), (53, 57, 62), (52, 55, 61), (50, 57), (55, 62), None, (57, 61, 64),
               (50, 53, 57, 62), None, (43, 50), (45, 52, 57, 61), (50, 57, 62)])

# Eighth-note triplets among quarters, eighths, a half and a whole, over a
# quarter beat.
T = F(1, 3)
TRIPLET_VALUES = ([T] * 3 + q(1) + [T] * 6
                  + q("1/2", "1/2", 1) + [T] * 3 + q(1)
                  + q(1) + [T] * 3 + q(1)
                  + q(2) + [T] * 6
                  + q(4))
SCALE = [60, 62, 64, 65, 67, 69, 71, 72, 74, 72, 71, 69, 67, 65, 64]
TRIPLETS = line(0, TRIPLET_VALUES, [SCALE[i % len(SCALE)] for i in range(len(TRIPLET_VALUES))])

# Kick, snare and hi-hat on the drum channel, struck short.
DRUMS = line(0, q(*(["1/2"] * 38)), [(36, 42), 42, (38, 42), 42] * 9 + [36, None])

# The start of the melody again as a pickup: it begins on the last beat of
# a measure.
PICKUP = [(k, t + 3, v) for k, t, v in MELODY[:12]]

# A line that begins after an eighth rest, off the beat.
OFFBEAT = line(F(1, 2), q("1/2", 1, 1, 1, 2, 2), [64, 65, 67, 69, 71, 72])

LEGATO = None  # held into the next note when one follows at once

TRACKS = [  # (name, channel, notes, played fraction of the value, metronome, triplets)
    ("Melody", 0, MELODY, F(9, 10), EIGHTH_BEAT, 0),
    ("Chords", 1, CHORDS, LEGATO, EIGHTH_BEAT, 0),
    ("Triplets", 2, TRIPLETS, F(9, 10), QUARTER_BEAT, 1),
    ("Drums", 9, DRUMS, F(1, 5), EIGHTH_BEAT, 0),
]


def velocity(i):
    return 60 + (i * 7) % 60


def events(notes, channel, played, division):
    """(tick, message) pairs of the notes; ends before starts at one tick."""
    out = []
    starts = {start for _, start, _ in notes}
    for i, (key, start, value) in enumerate(notes):
        on = int(start * division)
        if played is LEGATO:
            length = value + F(1, 16) if start + value in starts else value * F(9, 10)
        else:
            length = value * played
        off = on + max(1, int(length * division))
        # A key struck again is let go first, as one channel can sound it once.
        again = [s for k, s, _ in notes if k == key and s > start]
        if again:
            off = min(off, int(min(again) * division))
        out.append((on, 1, mido.Message("note_on", channel=channel, note=key, velocity=velocity(i))))
        # Velocity-0 note-offs, so that running status carries them.
        out.append((off, 0, mido.Message("note_on", channel=channel, note=key, velocity=0)))
    return out


def meter_events(division):
    out, t = [], 0
    for beats, unit, measures in METERS:
        out.append((t, 0, mido.MetaMessage("time_signature", numerator=beats, denominator=unit,
                                           clocks_per_click=24, notated_32nd_notes_per_beat=8)))
        t += measures * beats * 4 * division // unit
    return out


def absorb_short_rests(notes, beat):
    starts = sorted({start for _, start, _ in notes})
    out = []
    for key, start, value in notes:
        later = [s for s in starts if s > start]
        gap = later[0] - (start + value) if later else 0
        out.append((key, start, value + gap if 0 < gap < beat else value))
    return out


TEMPOS = [(0, 500000), (8, 600000), (11, 450000)]  # (quarter, microseconds per quarter)


def tempo_events(division):
    return [(int(quarter * division), 0, mido.MetaMessage("set_tempo", tempo=tempo))
            for quarter, tempo in TEMPOS]


def track_of(pairs, name=None, program=None, channel=0):
    msgs = sorted(pairs, key=lambda p: (p[0], p[1]))
    track, now = mido.MidiTrack(), 0
    if name:
        track.append(mido.MetaMessage("track_name", name=name))
    if program is not None:
        track.append(mido.Message("program_change", channel=channel, program=program))
    for tick, _, msg in msgs:
        track.append(msg.copy(time=tick - now))
        now = tick
    return track


def write_files():
    cases = []
    for division in DIVISIONS:
        name = "tracks_%d.mid" % division
        song = mido.MidiFile(type=1, ticks_per_beat=division)
        song.tracks.append(track_of(meter_events(division) + tempo_events(division), "Tempo"))
        for number, (title, channel, notes, played, metronome, triplets) in enumerate(TRACKS, 1):
            song.tracks.append(track_of(events(notes, channel, played, division), title,
                                        None if channel == 9 else 40 + number, channel))
            cases.append((name, number, metronome, triplets, channel, division, notes))
        # The melody over a quarter beat as well, where a rest shorter
        # than a beat is heard as the note before it held on.
        cases.append((name, 1, QUARTER_BEAT, 0, 0, division, absorb_short_rests(MELODY, 1)))
        song.save(name)

    # Format 0: the melody with a pickup and the drums in one track, the
    # meter and tempo among the notes; the melody's channel is imported.
    division = 384
    song = mido.MidiFile(type=0, ticks_per_beat=division)
    song.tracks.append(track_of(meter_events(division) + tempo_events(division)
                                + events(PICKUP, 0, F(9, 10), division)
                                + events(DRUMS, 9, F(1, 5), division)))
    song.save("pickup_format0.mid")
    cases.append(("pickup_format0.mid", 0, EIGHTH_BEAT, 0, 0, division, PICKUP))

    # Format 0: the off-beat line alone, over an eighth and a quarter beat.
    division = 480
    song = mido.MidiFile(type=0, ticks_per_beat=division)
    song.tracks.append(track_of(meter_events(division) + events(OFFBEAT, 0, F(9, 10), division)))
    song.save("offbeat_format0.mid")
    for metronome in (EIGHTH_BEAT, QUARTER_BEAT):
        cases.append(("offbeat_format0.mid", 0, metronome, 0, 0, division, OFFBEAT))

    with open("import_cases.txt", "w") as f:
        for name, number, metronome, triplets, channel, division, notes in cases:
            f.write("case %s %d %d %d %d %d %d\n" % (name, division, number, metronome, triplets,
                                                     channel + 1, channel + 1))
            for beats, unit, measures in METERS:
                f.write("meter %d %d %d\n" % (beats, unit, measures))
            for i, (key, start, value) in sorted(enumerate(notes), key=lambda n: (n[1][1], n[1][0])):
                f.write("note %d %s %s %d\n" % (key, start * division, value * division, velocity(i)))


if __name__ == "__main__":
    write_files()
