#!/usr/bin/env python3
"""Score files of older versions, written from the published layout of the
format alone, and a parser of the current version for what our writer makes.

  make_vov_fixtures.py write OUTDIR      one file vNNN.vov per version below,
                                         and v294-melisma.vov
  make_vov_fixtures.py parse FILE        a JSON summary of a version-299 file,
                                         each stave's records by tag and the
                                         fields of its notation bodies

Every fixture holds one score part, one page, one system and one stave whose
records exercise the conversions of older versions: a dynamics mark, a chord
with a stem and a note, a pedal line with its end part, and (from 266, where
staves got their text table) a text in style 2. From 271 the score carries
the tempo points drawn by hand, TEMPO_POINTS.
"""

import json
import struct
import sys
from pathlib import Path

VERSIONS = [264, 265, 272, 274, 276, 284, 288, 290, 294, 295, 297, 298]

# Record sizes in memory, header included.
SIZES = {"sbeg": 18, "send": 18, "clef": 18, "dyns": 18, "vrte": 24,
         "stem": 36, "not~": 18, "pedd": 22, "ped^": 16, "text": 20, "tieb": 42,
         "slur": 42}


# The tempo controller's user points (measure, offset in ticks of which a
# whole note has 384, beats per minute, flags): ten bytes each, the one
# little-endian block of the file.
TEMPO_POINTS = [(3, 0, 90, 0), (5, 192, 60, 0), (12, 1535, 200, 0)]
TEMPO_POINT = struct.Struct("<hIhBx")


def tempo_block(points):
    return b"".join(TEMPO_POINT.pack(*p) for p in points)


def u8(v):
    return struct.pack(">B", v & 0xFF)


def u16(v):
    return struct.pack(">H", v & 0xFFFF)


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def string(text, capacity):
    raw = text.encode("cp1252") + b"\0"
    assert len(raw) <= capacity
    return u16(len(raw)) + raw


def text_style(name):
    # 64-byte name, 60-byte font description, colour, flags; raw little-endian.
    font = struct.pack("<iiiii8B32s", -12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                       b"Times New Roman")
    return struct.pack("<64s60sII", name.encode("cp1252"), font, 0, 0)


def page_format():
    return b"".join(u16(w) for w in [2, 0, 0, 300, 0, 2480, 3508, 150, 150, 150, 150])


def staff_table(v, entries=1):
    out = u16(0) + u16(0) + u16(entries)
    for i in range(entries):
        out += u8(0) + u8(i) + u8(0)          # e1 part, e2 slot, e3 staff type
        out += bytes([0, 0, 0, 0])             # e4..e7 voice templates
        if v < 273:
            out += bytes(4)                    # four obsolete bytes
        out += u16(100)                        # e8..e9 gap below
        out += u16(0x8000 | 3)                 # e10..e11 with the e0 flag in bit 15
    return out


def record_header(v, tag, stored_tag=None):
    tag = tag[:4]
    size = SIZES[tag]
    out = (stored_tag or tag).encode("ascii")
    if v >= 285:
        out += u8(size) + u8(0) + u16(5)
    else:
        out += u8(size & 0x7F) + u8(5)
    if tag in OLD_CURVE_BOXES and v < 266:
        out += b"".join(u16(w) for w in OLD_CURVE_BOXES[tag])
    elif tag[3] not in "~^":
        out += u16(10) + u16(20) + u16(30) + u16(40)
    return out


# Before 266 a curve's box is what tells which way it bends: the tie's ends
# (100, 20) and (300, 60) start on the box's top, so it hangs down into the
# box; the slur's ends (100, 50) and (300, 70) lie low in it, so it rises.
OLD_CURVE_BOXES = {"tieb": [100, 20, 300, 110], "slur": [100, 0, 300, 80]}


def record_body(v, tag, texts=None):
    if tag in ("sbeg", "send"):
        return b""
    if tag == "clef":
        return u8(1) + u8(0)
    if tag == "dyns":
        return u8(7) + u8(99)                  # mark code 7, stored velocity 99
    if tag.startswith("vrte"):
        out = u32(0x4000) + u8(4) + u8(1)      # d18 duration, b16, b17
        if v >= 266:                           # w22 lyric index, 0 for none
            out += u16(text_index(int(tag[4:]), texts or TEXTS) if len(tag) > 4 else 0)
        return out
    if tag == "stem":
        out = bytes([16, 17, 18, 1, 20, 21])   # b16..b21, b19 the voice
        if v <= 272:
            out += bytes([0xF5, 26, 25])       # x, then b26, then b25
        elif v <= 288:
            out += bytes([22, 23, 24, 25, 26, 29])
        else:
            out += bytes([22, 23, 24, 25, 26, 27, 28, 30, 29])
        if v >= 293:
            out += u8(31)
        if v >= 296:
            out += bytes([32, 33, 34, 35])
        return out
    if tag == "not~":
        out = bytes([8, 9, 10, 11, 12])
        out += u16(0x0116) if v >= 290 else u8(0x16)
        if v >= 274:
            out += u8(14) + u8(15)
        return out
    if tag == "pedd":
        return u16(1) + (u16(0x0102) if v >= 275 else u8(0x02)) + u8(20)
    if tag == "ped^":
        if v < 275:                            # stored as "ped~": w10, b12, b14, w8
            return u16(10) + u8(12) + u8(14) + u16(8)
        return u16(8) + u16(10) + u16(12) + u8(14)
    if tag == "text":
        return u16(4) + u16(18)                # w16: the first entry of the table
    if tag in ("tieb", "slur"):
        # Before 266 only the end points (30/32 and 34/36) mean anything. The
        # tie starts on the top of its box (20), the slur does not.
        ends = [100, 20, 300, 60] if tag == "tieb" else [100, 50, 300, 70]
        out = u16(3) + u8(0) + b"".join(u16(w) for w in [0, 0, 0, 0] + ends) + u16(0) + u16(0)
        if v >= (294 if tag == "tieb" else 291):
            out += u16(5)
        if tag == "slur" and v >= 295:
            out += u8(19)
        return out
    raise KeyError(tag)


# The strings of the stave's text table: a text in style 2, then three lyric
# syllables (line mark 4, the line's style byte, the syllable) in style 1
# coded 13 (word end), 14 (hyphen follows), 13.
TEXTS = [(b"Hello", 2), (b"\x04\x0dla", 1), (b"\x04\x0eda", 1), (b"\x04\x0ddi", 1)]

# The melisma variant (vNNN-melisma.vov): "la", an empty syllable that the
# older form marks with the hyphen of "la", and an extender continuation.
MELISMA_TEXTS = [(b"Hello", 2), (b"\x04\x0dla", 1), (b"\x04\x0e", 1), (b"\x04\x0f", 1)]


def text_index(k, texts=TEXTS):
    # The first entry's index is 4; each later one is the table length before it.
    return 4 + sum(len(t) + 5 for t, _ in texts[:k])


def text_table(texts=TEXTS):
    # From low to high addresses: the two-word terminator, then the entries,
    # the newest lowest; each entry is its string and zero, then its head
    # (length, style).
    out = bytes(4)
    for text, style in reversed(texts):
        out += text + b"\0" + struct.pack("<hH", len(text) + 5, style)
    return out


def stave(v, texts=None):
    tags = ["sbeg", "clef", "dyns", "vrte", "stem", "not~", "pedd", "ped^", "tieb", "slur"]
    if v >= 266:
        tags += ["text", "vrte1", "vrte2", "vrte3"]
    tags.append("send")
    used = sum(SIZES[t[:4]] for t in tags)
    last = used - SIZES["send"]
    table = text_table(texts or TEXTS) if v >= 266 else b""
    size = 1024
    free = size - 44 - used - len(table)
    out = bytes([0x01, 0x02])
    out += u16(0) + u16(100) + u16(2380) + u16(300)
    if v >= 279:
        out += u16(7)
    out += u16(0) + u16(0)                     # band counter, band base
    out += u16(size) + u16(free) + u16(used) + u16(last)
    if 270 <= v <= 272:
        out += u16(2) + b"\0\0"                # obsolete block
    if v >= 266:
        out += u16(len(table))
    for t in tags:
        out += record_header(v, t, "ped~" if (t == "ped^" and v < 275) else None)
        out += record_body(v, t, texts)
    if v > 265:
        out += table
    return out


def fixture(v, texts=None):
    out = b"VOV " + u16(v)
    if v > 266:
        names = (["Default", "Lyric", "Title", "Composer", "Instrument", "Custom"]
                 if v >= 298 else ["Default", "Lyric", "Custom"])
        out += u16(len(names)) + b"".join(text_style(n) for n in names)
    out += u16(1) + u16(5) + u16(100)          # staff types
    out += u16(1) + u16(7)                      # templates: count, second header word
    out += u16(0x8000 | 0) + string("Piano", 26) + string("Pno.", 12) + u16(0)
    if v < 276:
        out += u16(0) + u16(0)
    out += u16(0) + u32(0x00112233)
    if 292 <= v <= 295:
        out += u16(5) + b"Rock1"
    elif v > 295:
        out += u16(1) + u32(0) + u32(0x7FFFFFFF) + u16(5) + b"Rock1"
    out += page_format()
    if v < 276:
        out += staff_table(v)
    out += u16(1)                               # score parts
    out += string("Title %d" % v, 48) + string("Sub", 48)
    if v > 285:
        out += u16(0)
    out += u16(120)
    if v >= 265:
        out += u16(4)
    if v >= 271:
        block = tempo_block(TEMPO_POINTS)
        out += u16(len(block)) + block
    if v > 275:
        usage = bytearray(512)
        usage[0] = 1
        out += u8(0) + u8(1) + u16(0) + u8(255) + u8(255) + bytes(usage)
    if v > 286:
        out += bytes([80] * 32) + u8(0)
    # The score part.
    out += bytes([0, 0, 0, 0]) + page_format()
    if v < 276:
        out += staff_table(v)
    out += staff_table(v)
    if v >= 276:
        out += u16(0)
    out += string("Piano", 128) + string("Pno.", 16)
    if v >= 276:
        out += bytes((32 if v < 288 else 36) * 4 * 10)
    if v > 281:
        out += u16(0) + u8(7)
    if v > 282:
        out += u8(0x04)
    out += string("Part", 128) + string("P", 16)
    out += u16(1)                               # pages
    out += bytes([0, 0]) + page_format() + string("page1.tif", 256) + u16(0) + u16(1)
    out += bytes([0, 0]) + staff_table(v) + u16(0) + u16(0) + u16(2480) + u16(400) + u16(1)
    out += stave(v, texts)
    return out


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("truncated at %d" % self.at)
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def string(self):
        raw = self.take(self.u16())
        return raw.split(b"\0")[0].decode("cp1252")


# Body lengths of version 299 by tag; guch depends on its fields.
BODY_299 = {"sbeg": 0, "send": 0, "stdr": 0, "bowg": 1, "brth": 1, "pedl": 1, "fing": 1,
            "clef": 2, "repe": 2, "dyns": 2, "vrte": 8, "grcn": 8, "stem": 20, "not~": 9,
            "tmsg": 4, "kysg": 7, "barl": 8, "temk": 4, "temp": 6, "arpg": 6, "beam": 8,
            "bea~": 4, "tupl": 14, "tup~": 8, "slur": 26, "slu-": 26, "tieb": 25, "tie-": 25,
            "tril": 6, "tri-": 5, "dyna": 6, "dyn-": 6, "rept": 3, "rep-": 3, "sfzd": 6,
            "all8": 8, "cres": 10, "acct": 8, "ritt": 8, "sfz^": 8, "all^": 10, "cre^": 12,
            "acc^": 10, "rit^": 10, "pedd": 5, "ped^": 7, "text": 4}


# The fields of the bodies the notation readers look at, in file order, as
# struct formats with a name per field (None: not reported). Byte positions
# in memory: "clef" b16 b17; "tmsg" w16 b18 b19; "kysg" w16 b18..b22;
# "barl" w18 w20 b22..b25; "vrte" and "grcn" d18 b16 b17 w22; "stem" b16..b28
# b30 b29 b31..b35; "not~" b8..b12 w16 b14 b15; "tupl" w16 b18 b19 w20 w22
# b24..b29; "tup~" w8 b10..b15.
_CHORD = (">iBBh", ["time", "stems", None, "lyric"])
FIELDS_299 = {
    "clef": (">BB", ["clef", None]),
    "tmsg": (">hBB", [None, "numerator", "denominator"]),
    "kysg": (">hBBBBB", [None, "previous", "naturals", "kind", "count", "clef"]),
    "barl": (">hhBBBB", ["x", "measure", "kind", None, "repeats", "repeat_value"]),
    "vrte": _CHORD,
    "grcn": _CHORD,
    "stem": (">20B", ["value", "dots", "shape", "voice"] + [None] * 16),
    "not~": (">5BH2B", [None, "position", "placement", "ties", "accidental", None, "velocity",
                        None]),
    "tupl": (">hBBhh6B", ["id", "members", None, None, None, "actual", "normal", None, None, None,
                          None]),
    "tup~": (">hBB4B", ["id", "members", "part", "actual", "normal", None, None]),
}


def body_fields(tag, body):
    form, names = FIELDS_299[tag]
    return {name: value for name, value in zip(names, struct.unpack(form, body)) if name}


def parse(data):
    r = Reader(data)
    summary = {"magic": r.take(4).decode("latin-1"), "version": r.u16()}
    styles = r.u16()
    summary["styles"] = [r.take(132)[:64].split(b"\0")[0].decode("cp1252")
                         for _ in range(styles)]
    types = r.u16()
    r.take(4 * types)
    count = r.u16()
    r.u16()
    summary["templates"] = []
    for _ in range(count):
        r.u16()
        name = r.string()
        r.string()
        r.take(8)
        summary["templates"].append(name)
    patterns = []
    for _ in range(r.u16()):
        begin, end = r.u32(), r.u32()
        patterns.append([begin, end, r.take(r.u16()).decode("cp1252")])
    summary["drums"] = patterns
    r.take(22)
    parts = r.u16()
    summary["title"] = r.string()
    summary["subtitle"] = r.string()
    summary["start"], summary["tempo"], summary["beat"] = r.u16(), r.u16(), r.u16()
    block = r.take(r.u16())
    summary["controller_bytes"] = len(block)
    if len(block) % TEMPO_POINT.size == 0:
        summary["tempo_points"] = [list(p) for p in TEMPO_POINT.iter_unpack(block)]
    r.take(6 + 512 + 33)

    def table():
        r.take(4)
        n = r.u16()
        r.take(11 * n)
        return n

    summary["parts"] = []
    for _ in range(parts):
        r.take(4 + 22)
        n = table()
        for _ in range(n):
            r.u16()
            r.string()
            r.string()
        r.take(36 * 4 * 10 + 4)
        part = {"name": r.string(), "short": r.string(), "staves": []}
        for page in range(r.u16()):
            r.take(2 + 22)
            r.string()
            r.u16()
            for system in range(r.u16()):
                r.take(2)
                table()
                r.take(8)
                for stave in range(r.u16()):
                    r.take(2 + 8 + 6)
                    size, free, used, last, text = (r.u16() for _ in range(5))
                    tags, objects, at = [], [], 0
                    while at < used:
                        tag = r.take(4).decode("latin-1")
                        memsize = r.u8()
                        r.take(3)
                        if tag[3] not in "~^":
                            r.take(8)
                        if tag == "guch":
                            r.take(2)
                            for _ in range(3):
                                r.string()
                            b38 = r.u8()
                            r.take(1 + 2 * (b38 >> 4))
                        else:
                            body = r.take(BODY_299[tag])
                            if tag in FIELDS_299:
                                objects.append([tag, body_fields(tag, body)])
                        tags.append(tag)
                        at += memsize
                    r.take(text)
                    part["staves"].append({"size": size, "free": free, "used": used,
                                           "last": last, "records": tags,
                                           "page": page, "system": system,
                                           "stave": stave, "objects": objects})
        summary["parts"].append(part)
    if r.at != len(data):
        raise ValueError("%d bytes after the last score part" % (len(data) - r.at))
    return summary


def main(argv):
    if len(argv) == 3 and argv[1] == "write":
        out = Path(argv[2])
        out.mkdir(parents=True, exist_ok=True)
        for v in VERSIONS:
            (out / ("v%d.vov" % v)).write_bytes(fixture(v))
        (out / "v294-melisma.vov").write_bytes(fixture(294, MELISMA_TEXTS))
        return 0
    if len(argv) == 3 and argv[1] == "parse":
        print(json.dumps(parse(Path(argv[2]).read_bytes()), sort_keys=True))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
