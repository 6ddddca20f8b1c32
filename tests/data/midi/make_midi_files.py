#!/usr/bin/env python3
"""Writes the Standard MIDI Files the import tests read.

Each file is spelled out below as chunks of events, byte by byte, so that
what a test relies on (running status, velocity-0 note-offs, a chunk that
is no track) is there exactly as written. Run once from this folder; the
.mid files are committed beside this script.
"""
import struct


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(*events):
    """events: (delta, bytes) pairs; the end of track is added."""
    body = b"".join(vlq(d) + bytes(e) for d, e in events) + vlq(0) + bytes([0xFF, 0x2F, 0])
    return b"MTrk" + struct.pack(">I", len(body)) + body


def header(fmt, tracks, division):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, tracks, division)


def time_signature(num, power, clocks, thirty_seconds=8):
    return [0xFF, 0x58, 4, num, power, clocks, thirty_seconds]


TEMPO_120 = [0xFF, 0x51, 3, 0x07, 0xA1, 0x20]

# Format 0, 480 ticks a quarter, 4/4: C4 and E4 quarters, then the chord
# C E G for a half. Running status carries across deltas and under a
# program change; note-offs are note-ons of velocity 0; a system-exclusive
# message and a text event stand between the notes.
format0 = header(0, 1, 480) + track(
    (0, time_signature(4, 2, 24)),
    (0, TEMPO_120),
    (0, [0xC0, 5]),
    (0, [7]),                        # program change, running status
    (0, [0x90, 60, 100]),
    (480, [60, 0]),                  # running status after a delta
    (0, [0xF0, 3, 0x43, 0x10, 0xF7]),
    (0, [0xFF, 0x01, 4, 0x6E, 0x6F, 0x74, 0x65]),  # text "note"
    (0, [0x90, 64, 90]),
    (480, [0x80, 64, 0]),
    (0, [0x90, 60, 80]),
    (0, [64, 80]),
    (0, [67, 80]),
    (960, [60, 0]),
    (0, [0x80, 64, 0]),
    (0, [0x80, 67, 0]),
)

# Format 1, 96 ticks a quarter: a tempo track in 6/8 (a dotted-quarter click,
# 36 MIDI clocks), a chunk that is no track, then two tracks. Track 1 plays
# channel 1 (stored 0); track 2 plays G4 on channel 2 and, at the same
# times, a drum on channel 10 and a low key outside the usual range.
format1 = header(1, 3, 96) + track(
    (0, time_signature(6, 3, 36)),
    (0, TEMPO_120),
) + b"XFIH" + struct.pack(">I", 5) + b"hello" + track(
    (0, [0x90, 72, 64]),
    (288, [0x90, 72, 0]),
) + track(
    (0, [0x99, 38, 100]),
    (0, [0x91, 67, 64]),
    (144, [0x91, 67, 0]),
    (0, [0x89, 38, 0]),
    (0, [0x91, 69, 64]),
    (144, [0x91, 69, 0]),
)

FILES = {"format0.mid": format0, "format1.mid": format1}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
