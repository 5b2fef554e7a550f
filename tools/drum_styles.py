#!/usr/bin/env python3
"""Writes the drum styles the program ships (resources/Style/*.ovd).

A style file: "OVDP", version (2 bytes), genre (1), beats (2), bars (2), the
stroke count (4, signed), then per stroke bar (2), beat (1), offset in
thousandths of a beat (2), key (1), duration in thousandths of a beat (2) and
velocity (1); little-endian throughout.

Usage: drum_styles.py [FOLDER]   (default: resources/Style beside this script)
"""
import os
import struct
import sys

KICK, SNARE, CLOSED_HAT, PEDAL_HAT, RIDE, SIDE_STICK = 36, 38, 42, 44, 51, 37


def style_bytes(genre, beats, bars, strokes, version=1):
    data = b"OVDP" + struct.pack("<HBHHi", version, genre, beats, bars, len(strokes))
    for bar, beat, offset, key, duration, velocity in strokes:
        data += struct.pack("<HBHBHB", bar, beat, offset, key, duration, velocity)
    return data


def rock():
    """4/4, one bar: kick on 1 and 3, snare on 2 and 4, closed hi-hat in
    eighths."""
    strokes = []
    for beat in range(4):
        strokes.append((0, beat, 0, KICK if beat % 2 == 0 else SNARE, 250, 110))
        for offset in (0, 500):
            strokes.append((0, beat, offset, CLOSED_HAT, 250, 80 if offset else 95))
    return style_bytes(0, 4, 1, strokes)


def waltz():
    """3/4, one bar: kick on 1, side stick and pedal hi-hat on 2 and 3."""
    strokes = [(0, 0, 0, KICK, 300, 105)]
    for beat in (1, 2):
        strokes.append((0, beat, 0, SIDE_STICK, 200, 80))
        strokes.append((0, beat, 0, PEDAL_HAT, 200, 70))
    return style_bytes(23, 3, 1, strokes)


def swing():
    """4/4, two bars: ride in a swung pattern, pedal hi-hat on 2 and 4, kick
    on the first beat of the first bar."""
    strokes = [(0, 0, 0, KICK, 250, 90)]
    for bar in (0, 1):
        for beat in range(4):
            strokes.append((bar, beat, 0, RIDE, 400, 100 if beat % 2 == 0 else 85))
            if beat % 2 == 1:
                strokes.append((bar, beat, 667, RIDE, 300, 70))
                strokes.append((bar, beat, 0, PEDAL_HAT, 200, 75))
    return style_bytes(16, 4, 2, strokes)


STYLES = {"Rock Straight": rock, "Waltz Brushes": waltz, "Swing Ride": swing}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "Style")
    os.makedirs(folder, exist_ok=True)
    for name, make in STYLES.items():
        with open(os.path.join(folder, name + ".ovd"), "wb") as out:
            out.write(make())


if __name__ == "__main__":
    main()
