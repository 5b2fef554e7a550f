#!/usr/bin/env python3
"""Draws the playback console's bitmaps, one PNG per resource id.

The images are the program's own: plain shapes on transparent ground, so
that a button's mask is its alpha. Run it again after changing a shape;
the PNGs beside it are what the program loads.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = colour

    def triangle(self, x0, y0, x1, y1, colour, left=False):
        """A triangle in the box pointing right (or left)."""
        mid = (y0 + y1 - 1) / 2
        half = (y1 - y0) / 2
        for y in range(y0, y1):
            reach = (x1 - x0) * (1 - abs(y - mid) / half)
            for x in range(x0, x1):
                d = (x1 - 1 - x) if left else (x - x0)
                if d < reach:
                    self.px[y][x] = colour

    def save(self, ident):
        write_png(os.path.join(HERE, "%d.png" % ident), self.w, self.h, self.px)


FACE = (212, 208, 200, 255)
DARK = (64, 64, 64, 255)
LIGHT = (255, 255, 255, 255)
SHADE = (128, 128, 128, 255)
PRESSED = (180, 176, 168, 255)
GREYED = (160, 160, 160, 255)
GREEN = (0, 150, 0, 255)
RED = (200, 0, 0, 255)
# The Mini Console's play and pause inks differ from the console's, so
# that a screenshot tells the two bars apart.
MINI_PLAY = (0, 160, 0, 255)
MINI_PAUSE = (0, 0, 200, 255)


def button(width, height, symbol, pressed=False, ink=DARK, face=FACE):
    c = Canvas(width, height)
    c.rect(0, 0, width, height, SHADE if not pressed else DARK)
    c.rect(0, 0, width - 1, height - 1, LIGHT if not pressed else SHADE)
    c.rect(1, 1, width - 1, height - 1, face if not pressed else PRESSED)
    off = 1 if pressed else 0
    cx, cy = width // 2 + off, height // 2 + off
    s = min(width, height) // 3
    if symbol == "rewind":
        c.rect(cx - s - 1, cy - s, cx - s + 1, cy + s, ink)
        c.triangle(cx - s + 1, cy - s, cx + s, cy + s, ink, left=True)
    elif symbol == "stop":
        c.rect(cx - s + 1, cy - s + 1, cx + s - 1, cy + s - 1, ink)
    elif symbol == "play":
        c.triangle(cx - s + 1, cy - s, cx + s, cy + s, ink)
    elif symbol == "pause":
        c.rect(cx - s + 1, cy - s, cx - 1, cy + s, ink)
        c.rect(cx + 1, cy - s, cx + s - 1, cy + s, ink)
    elif symbol == "record":
        for y in range(height):
            for x in range(width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= s * s:
                    c.px[y][x] = ink
    return c


def led(size, on):
    c = Canvas(size, size)
    c.rect(0, 0, size, size, SHADE)
    c.rect(1, 1, size, size, LIGHT)
    c.rect(1, 1, size - 1, size - 1, (255, 200, 0, 255) if on else (120, 110, 90, 255))
    return c


def track(width, height, disabled=False):
    c = Canvas(width, height)
    mid = height // 2
    c.rect(0, mid - 2, width, mid + 2, SHADE)
    c.rect(1, mid - 1, width - 1, mid + 1, GREYED if disabled else DARK)
    return c


def thumb(width, height, disabled=False):
    c = Canvas(width, height)
    c.rect(0, 0, width, height, DARK)
    c.rect(0, 0, width - 1, height - 1, LIGHT)
    c.rect(1, 1, width - 1, height - 1, GREYED if disabled else FACE)
    c.rect(width // 2 - 1, 3, width // 2 + 1, height - 3, SHADE)
    return c


def hand():
    c = Canvas(16, 16)
    shape = [
        "     ##         ",
        "    #..#        ",
        "    #..#        ",
        "    #..###      ",
        "    #..#..###   ",
        " ## #..#..#..#  ",
        "#..##.........# ",
        "#...#.........# ",
        " #............# ",
        "  #...........# ",
        "  #..........#  ",
        "   #.........#  ",
        "    #.......#   ",
        "    #.......#   ",
        "    #########   ",
        "                ",
    ]
    for y, row in enumerate(shape):
        for x, ch in enumerate(row):
            if ch == "#":
                c.px[y][x] = (0, 0, 0, 255)
            elif ch == ".":
                c.px[y][x] = LIGHT
    return c


def main():
    # The console's transport buttons: normal / pressed per state.
    cw, ch = 28, 22
    button(cw, ch, "rewind").save(20792)
    button(cw, ch, "rewind", True).save(20793)
    button(cw, ch, "stop").save(20800)
    button(cw, ch, "stop", True).save(20803)
    button(cw, ch, "stop", ink=RED).save(20801)
    button(cw, ch, "stop", True, ink=RED).save(20802)
    button(cw, ch, "play").save(20794)
    button(cw, ch, "play", True).save(20797)
    button(cw, ch, "pause", ink=GREEN).save(20795)
    button(cw, ch, "pause", True, ink=GREEN).save(20796)
    button(cw, ch, "pause").save(20798)
    button(cw, ch, "pause", True).save(20799)
    button(cw, ch, "record").save(20805)
    button(cw, ch, "record", True).save(20808)
    button(cw, ch, "record", ink=RED).save(20806)
    button(cw, ch, "record", True, ink=RED).save(20807)
    # The bars and the rows' toggle buttons.
    track(40, 10).save(20810)
    thumb(10, 14).save(20812)
    led(12, False).save(20815)
    led(12, True).save(20814)
    hand().save(219)
    # The vertical bar of the combo boxes' lists.
    vtrack = Canvas(11, 40)
    vtrack.rect(3, 0, 8, 40, SHADE)
    vtrack.rect(4, 1, 7, 39, DARK)
    vtrack.save(20817)
    thumb(11, 14).save(20819)
    # The Mini Console: background size, buttons, disabled images, slider.
    Canvas(216, 32, FACE).save(20782)
    mw, mh = 29, 21
    button(mw, mh, "rewind").save(20784)
    button(mw, mh, "rewind", True).save(20785)
    button(mw, mh, "stop").save(135)
    button(mw, mh, "stop", True).save(20783)
    button(mw, mh, "stop", ink=RED).save(20790)
    button(mw, mh, "stop", True, ink=RED).save(20791)
    button(mw, mh, "play", ink=MINI_PLAY).save(20786)
    button(mw, mh, "play", True, ink=MINI_PLAY).save(20787)
    button(mw, mh, "pause", ink=GREEN).save(20788)
    button(mw, mh, "pause", True, ink=GREEN).save(20789)
    button(mw, mh, "pause", ink=MINI_PAUSE).save(143)
    button(mw, mh, "pause", True, ink=MINI_PAUSE).save(142)
    button(mw, mh, "record").save(242)
    button(mw, mh, "record", True).save(243)
    button(mw, mh, "record", ink=RED).save(246)
    button(mw, mh, "record", True, ink=RED).save(245)
    button(mw, mh, "rewind", ink=GREYED).save(234)
    button(mw, mh, "stop", ink=GREYED).save(233)
    button(mw, mh, "play", ink=GREYED).save(236)
    button(mw, mh, "record", ink=GREYED).save(247)
    track(60, 20).save(217)
    thumb(10, 20).save(218)
    track(60, 20, True).save(238)
    thumb(10, 20, True).save(235)


if __name__ == "__main__":
    sys.exit(main())
