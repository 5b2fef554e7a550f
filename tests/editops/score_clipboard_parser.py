#!/usr/bin/env python3
"""Reads a score clipboard block as its published layout describes it, apart
from the program's own reader, and fails (exit 1, the reason on stderr) on
anything the layout does not allow. Prints a one-line summary on success.

Usage: score_clipboard_parser.py BLOCK_FILE...
One line a file: "accepted ..." or "refused: ..."; the exit status is 1 when
any file was refused.
"""
import struct
import sys

STYLE = 132
TABLES = 98 + 13320 + 440 + 36 * 146 + 36 * 4 * 10
PART_IMAGE, PAGE_IMAGE, SYSTEM_IMAGE = 7570, 430, 596
# Where each node image keeps the count of its children, and how many slots.
PART_PAGES, PAGE_SYSTEMS, SYSTEM_STAVES = (7312, 64), (284, 36), (450, 36)

KINDS = {
    b"arpg": 24, b"barl": 32, b"beam": 24, b"bea~": 12, b"clef": 18, b"grcn": 24,
    b"kysg": 24, b"not~": 18, b"sbeg": 18, b"send": 18, b"stem": 36, b"stdr": 16,
    b"tmsg": 20, b"tupl": 30, b"tup~": 16, b"vrte": 24, b"dyns": 18, b"temp": 22,
    b"repe": 18, b"tieb": 42, b"tie-": 42, b"tril": 22, b"tri-": 22, b"slur": 42,
    b"slu-": 42, b"dyna": 22, b"dyn-": 22, b"all8": 26, b"all^": 20, b"rept": 20,
    b"rep-": 20, b"text": 20, b"guch": 72, b"pedl": 18, b"pedd": 22, b"ped^": 16,
    b"fing": 18, b"temk": 20, b"bowg": 18, b"brth": 18, b"sfzd": 26, b"sfz^": 20,
    b"ritt": 26, b"rit^": 20, b"acct": 26, b"acc^": 20, b"cres": 26, b"cre^": 20,
}
GROUPS = {b"all8": b"all^", b"pedd": b"ped^", b"sfzd": b"sfz^", b"ritt": b"rit^",
          b"acct": b"acc^", b"cres": b"cre^"}


class Bad(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n, what):
        if n < 0 or self.at + n > len(self.data):
            raise Bad(f"{what} at {self.at}: {n} bytes wanted, {len(self.data) - self.at} left")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u8(self, what):
        return self.take(1, what)[0]

    def unpack(self, fmt, what):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt), what))


def image_count(image, place, what):
    offset, slots = place
    (count,) = struct.unpack_from("<h", image, offset)
    if not 0 <= count <= slots:
        raise Bad(f"{what} {count} outside 0..{slots}")
    if image[0] & 0x80:
        raise Bad(f"{what}: node image still carries its selection mark")
    handles = image[offset + 2:offset + 2 + 4 * slots]
    if any(handles):
        raise Bad(f"{what}: child handle slots are not zero")
    return count


def stave(r):
    if r.u8("kind") != 2:
        raise Bad(f"kind 2 expected before offset {r.at}")
    start = r.at
    head = r.take(44, "stave header")
    size, free, used, last, text = struct.unpack_from("<HHHHH", head, 34)
    if 44 + used + free + text != size:
        raise Bad(f"stave at {start}: size {size} != 44 + {used} + {free} + {text}")
    r.take(size - 44, "stave body")
    block = r.data[start:start + size]
    offset = 0
    while offset < used:
        tag = block[44 + offset:48 + offset]
        length = block[48 + offset]
        if KINDS.get(tag) != length:
            raise Bad(f"stave record {tag!r} of size {length} at stream offset {offset}")
        if tag == b"barl":
            words = struct.unpack_from("<HxxH", block, 44 + offset + 16)
            if words != (0, 0):
                raise Bad(f"barline at stream offset {offset} keeps words {words}")
        offset += length
    return start


def system(r, staves):
    image = r.take(SYSTEM_IMAGE, "system image")
    for _ in range(image_count(image, SYSTEM_STAVES, "stave count")):
        staves.append(stave(r))


def cstring(r, what):
    end = r.data.find(b"\0", r.at)
    if end < 0:
        raise Bad(f"{what} at {r.at} has no zero byte")
    return r.take(end + 1 - r.at, what)


def staff_content(r):
    r.unpack("hii", "staff content head")
    records = 0
    while True:
        if r.data[r.at:r.at + 4] == b"\0\0\0\0":
            if r.take(16, "closing zeros") != bytes(16):
                raise Bad(f"closing bytes before {r.at} are not zero")
            return records
        head = r.take(8, "record header")
        tag, size = head[:4], head[4]
        if KINDS.get(tag) != size:
            raise Bad(f"record {tag!r} of size {size} at {r.at - 8}")
        body = r.take(size - 8, "record body")
        if tag == b"vrte":
            cstring(r, "lyric")
        elif tag == b"text":
            r.take(2, "text style")
            cstring(r, "text")
        elif tag in GROUPS:
            (count,) = struct.unpack_from("<H", head + body, 18)
            for _ in range(count - 1):
                part = r.take(KINDS[GROUPS[tag]], "group part")
                if part[:4] != GROUPS[tag] or part[4] != KINDS[GROUPS[tag]]:
                    raise Bad(f"group part {part[:4]!r} after {tag!r}")
        records += 1


def parse(data):
    r = Reader(data)
    (styles,) = r.unpack("H", "style count")
    r.take(STYLE * styles, "styles")
    kind = r.u8("first kind")
    summary = {"styles": styles}
    if kind == 5:
        r.take(TABLES, "tables")
        part = r.take(PART_IMAGE, "score part image")
        staves, systems = [], 0
        for _ in range(image_count(part, PART_PAGES, "page count")):
            if r.u8("kind") != 4:
                raise Bad("kind 4 expected")
            page = r.take(PAGE_IMAGE, "page image")
            for _ in range(image_count(page, PAGE_SYSTEMS, "system count")):
                if r.u8("kind") != 3:
                    raise Bad("kind 3 expected")
                system(r, staves)
                systems += 1
        summary.update(kind=5, systems=systems, staves=len(staves))
        kind = r.u8("end mark")
    elif kind == 3:
        (count,) = r.unpack("H", "run count")
        if count < 1:
            raise Bad("a run of no systems")
        if r.u8("byte 3") != 3:
            raise Bad("byte 3 missing after the run count")
        r.take(TABLES, "tables")
        staves = []
        system(r, staves)
        for _ in range(count - 1):
            if r.u8("kind") != 3:
                raise Bad("kind 3 expected")
            system(r, staves)
        summary.update(kind=3, systems=count, staves=len(staves))
        kind = r.u8("end mark")
    elif kind == 1:
        blocks = records = 0
        while kind == 1:
            records += staff_content(r)
            blocks += 1
            kind = r.u8("kind or end mark")
        summary.update(kind=1, blocks=blocks, records=records)
    else:
        raise Bad(f"first kind {kind}")
    if kind != 0:
        raise Bad(f"end mark expected, found {kind}")
    if r.at != len(data):
        raise Bad(f"{len(data) - r.at} bytes after the end mark")
    return summary


def main():
    status = 0
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = f.read()
        try:
            summary = parse(data)
        except Bad as e:
            print(f"refused: {e}")
            status = 1
            continue
        print("accepted " + " ".join(f"{k}={v}" for k, v in summary.items()))
    return status


if __name__ == "__main__":
    sys.exit(main())
