#!/usr/bin/env python3
"""Writes the drum style files (".ovd") the tests read, laid out byte by
byte with struct: "OVDP", version (2), genre (1), beats (2), bars (2), the
signed stroke count (4), then per stroke bar (2), beat (1), offset (2), key
(1), duration (2), velocity (1); little-endian.

Usage: make_drum_styles.py FOLDER            the named cases below
       make_drum_styles.py FOLDER --many N   N copies of a one-bar style
"""
import os
import struct
import sys


def header(genre, beats, bars, count, version=1, magic=b"OVDP"):
    return magic + struct.pack("<HBHHi", version, genre, beats, bars, count)


def strokes(rows):
    return b"".join(struct.pack("<HBHBHB", *row) for row in rows)


def style(genre, beats, bars, rows, version=1):
    return header(genre, beats, bars, len(rows), version) + strokes(rows)


# (bar, beat, offset, key, duration, velocity); offset and duration in
# thousandths of a beat.
CASES = {
    # One stroke on every beat of a 4/4 bar: kick, snare, kick, snare.
    "Beat Four.ovd": style(0, 4, 1, [(0, 0, 0, 36, 500, 100), (0, 1, 0, 38, 500, 90),
                                     (0, 2, 0, 36, 500, 100), (0, 3, 0, 38, 500, 90)]),
    # Kick and two hi-hats of a 3/4 bar.
    "Beat Three.ovd": style(23, 3, 1, [(0, 0, 0, 36, 500, 100), (0, 1, 0, 42, 500, 80),
                                       (0, 2, 0, 42, 500, 80)]),
    # Bar 0 a kick, bar 1 a snare, on the first beat.
    "Two Bars.ovd": style(1, 4, 2, [(0, 0, 0, 36, 250, 100), (1, 0, 0, 38, 250, 100)]),
    # A crash of two beats on the last beat, and a stroke at the last
    # thousandth of it one thousandth long.
    "Long Stroke.ovd": style(0, 4, 1, [(0, 3, 0, 49, 2000, 100), (0, 3, 999, 42, 1, 100)]),
    # A velocity of 0 and a key beyond 127 beside one playable stroke.
    "Mended Strokes.ovd": style(0, 4, 1, [(0, 0, 0, 40, 250, 0), (0, 1, 0, 200, 250, 90),
                                          (0, 2, 0, 41, 250, 90)]),
    # Bars and beats 0 and no strokes.
    "Zero Header.ovd": style(5, 0, 0, []),
    "Version Zero.ovd": style(2, 4, 1, [(0, 1, 250, 44, 100, 64)], version=0),
    "Version Two.ovd": style(2, 4, 1, [(0, 0, 0, 36, 100, 64)], version=2),
    "Bad Magic.ovd": header(0, 4, 1, 1, magic=b"OVDX") + strokes([(0, 0, 0, 36, 100, 64)]),
    "Negative Count.ovd": header(0, 4, 1, -1) + strokes([(0, 0, 0, 36, 100, 64)]),
    "Count Beyond.ovd": header(0, 4, 1, 3) + strokes([(0, 0, 0, 36, 100, 64)]),
    "Truncated.ovd": style(0, 4, 1, [])[:9],
    # A stroke in bar 3, beat 5 of a one-bar, four-beat header.
    "Bar Three.ovd": style(0, 4, 1, [(3, 5, 0, 36, 100, 64)]),
    "Genre Past.ovd": style(24, 4, 1, [(0, 0, 0, 36, 100, 64)]),
    "two.dots.ovd": style(3, 4, 1, [(0, 0, 0, 36, 100, 64)]),
    "Upper Case.OVD": style(9, 2, 1, [(0, 0, 0, 36, 100, 64)]),
    # Twelve beats: "12" sorts before "4" as text, after it as a number.
    "Twelve Beats.ovd": style(4, 12, 3, []),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    if len(sys.argv) > 3 and sys.argv[2] == "--many":
        body = style(0, 4, 1, [(0, beat, 0, 36 + beat, 250, 100) for beat in range(4)])
        for n in range(int(sys.argv[3])):
            with open(os.path.join(folder, "Style %03d.ovd" % n), "wb") as out:
                out.write(body)
        return
    for name, data in CASES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
