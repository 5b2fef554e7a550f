#!/usr/bin/env python3
"""A NIFF file tool for the tests, written from the file format alone.

  niff_tool.py parse FILE       print the chunk tree as JSON, every fixed
                                field and tag decoded
  niff_tool.py check FILE       exit 1, naming each broken rule, unless the
                                file keeps every rule of the format
  niff_tool.py check [--symbols] [--full-measures] FILE
                                --symbols also: every multi-node symbol
                                opened with a node count (tag 28) has that
                                many chunks of its kind with its id;
                                --full-measures also: each staff's
                                measure-start slices advance by the measure
                                length of the time signature in force (for
                                scores whose measures are all full)
  niff_tool.py write SPEC OUT   build a file from a JSON description,
                                with faults on request

The width of string offsets (2 or 4 bytes) comes from the "part" entry of the
file's "clt " chunk: 10 means 2 bytes, 14 means 4.

A description for `write`:

  {"form": "NIFF", "width": 2,
   "members": [NODE, ...],
   "faults": [FAULT, ...]}

  NODE   {"list": "setp", "members": [NODE, ...]}
         {"clt": 2}                      the chunk length table for width 2 or 4
         {"strings": ["A", ""]}          a string table
         {"info": "ICOP", "text": "..."} an INFO text chunk
         {"id": "note", "fields": {"shape": 4, "duration": [1, 4]},
          "tags": [{"id": 1, "hex": "00010002"}]}
         {"id": "note", "fixed": "HEX", ...}  the fixed part as bytes
         {"id": "XXXX", "raw": "HEX"}    any chunk with these data bytes
  FAULT  {"fault": "size_too_large", "path": [0, 2], "by": 2}
         {"fault": "pad_missing", "path": [0, 3]}
         {"fault": "cut_short", "bytes": 1}
         {"fault": "form_type", "type": "XXXX"}

A path lists member indexes from the form down; [] is the form itself.
"""

import json
import struct
import sys

LIST_IDS = (b"LIST", b"RIFX")

# The chunk length table: id, fixed size with 2-byte and with 4-byte offsets.
CHUNK_LENGTHS = [
    ("acdl", 1, 1), ("altg", 3, 5), ("arpg", 1, 1), ("artc", 2, 2), ("augd", 0, 0),
    ("barl", 4, 4), ("beam", 2, 2), ("chrd", 2, 4), ("clef", 3, 3), ("clt ", -1, -1),
    ("dynm", 1, 1), ("fing", 1, 1), ("fntd", 9, 11), ("glis", 0, 0), ("gtgr", 4, 6),
    ("hrpn", 1, 1), ("keys", 1, 1), ("lyrc", 3, 5), ("nnfo", 14, 14), ("note", 6, 6),
    ("octv", 5, 7), ("ornm", 2, 2), ("part", 10, 14), ("pghd", 0, 0), ("pren", 1, 1),
    ("pdlp", 1, 1), ("rept", 3, 3), ("rest", 6, 6), ("slur", 0, 0), ("stbl", -1, -1),
    ("stem", 0, 0), ("sthd", 0, 0), ("stfg", 5, 5), ("syhd", 0, 0), ("text", 2, 4),
    ("tie ", 0, 0), ("time", 2, 2), ("tmlo", 2, 2), ("tmpo", 8, 10), ("tmsl", 5, 5),
    ("tupl", 0, 0),
]

# Fixed parts, field by field in file order. Types: B BYTE, b SIGNEDBYTE,
# h SHORT, R RATIONAL, S STROFFSET (2 or 4 bytes), V8 the 8-byte version text.
FIXED_FIELDS = {
    "nnfo": [("version", "V8"), ("program type", "B"), ("standard units", "B"),
             ("absolute units", "h"), ("midi clocks per quarter", "h")],
    "part": [("part id", "h"), ("name", "S"), ("abbreviation", "S"), ("staves", "B"),
             ("midi channel", "b"), ("midi cable", "b"), ("transposition", "b")],
    "fntd": [("font name", "S"), ("size", "h"), ("space height", "h"), ("where", "h"),
             ("style", "B")],
    "stfg": [("grouping type", "B"), ("first staff", "h"), ("last staff", "h")],
    "pghd": [], "syhd": [], "sthd": [],
    "tmsl": [("type", "B"), ("start time", "R")],
    "note": [("shape", "B"), ("staff step", "b"), ("duration", "R")],
    "rest": [("shape", "B"), ("staff step", "b"), ("duration", "R")],
    "stem": [], "augd": [], "slur": [], "tie ": [], "tupl": [], "glis": [],
    "beam": [("parts left", "B"), ("parts right", "B")],
    "acdl": [("shape", "B")], "arpg": [("shape", "B")], "dynm": [("code", "B")],
    "fing": [("fingering", "B")], "hrpn": [("direction", "B")], "pren": [("shape", "B")],
    "pdlp": [("shape", "B")], "keys": [("key code", "b")],
    "artc": [("shape", "h")], "ornm": [("shape", "h")],
    "time": [("top", "b"), ("bottom", "B")],
    "clef": [("shape", "B"), ("staff step", "b"), ("octave", "b")],
    "barl": [("type", "B"), ("extends to", "B"), ("staves", "h")],
    "rept": [("code", "h"), ("second code", "B")],
    "tmlo": [("strokes", "B"), ("second count", "B")],
    "altg": [("bracket shape", "B"), ("text", "S")],
    "chrd": [("text", "S")], "text": [("text", "S")],
    "lyrc": [("text", "S"), ("verse", "B")],
    "gtgr": [("frets", "B"), ("strings", "B"), ("text", "S")],
    "octv": [("octaves", "B"), ("above or below", "B"), ("type", "B"), ("text", "S")],
    "tmpo": [("text", "S"), ("beat unit", "R"), ("beats per minute", "h")],
}

# Tags: id -> (name, layout by data size). 161 has two sizes.
TAGS = {
    1: ("absolute placement", {4: "hh"}), 2: ("alternate ending", {1: "B"}),
    3: ("anchor override", {4: "F"}), 5: ("bezier incoming", {4: "hh"}),
    6: ("bezier outgoing", {4: "hh"}), 13: ("font id", {2: "h"}),
    14: ("grace note", {4: "R"}), 17: ("height", {2: "h"}), 18: ("id", {2: "h"}),
    19: ("invisible", {0: ""}), 22: ("logical placement", {3: "BBB"}),
    23: ("part voice", {3: "Bh"}), 25: ("multi-node end of system", {0: ""}),
    26: ("multi-node start of system", {0: ""}), 27: ("number of flags", {1: "B"}),
    28: ("number of nodes", {2: "h"}), 29: ("staff lines", {1: "B"}),
    32: ("part id", {2: "h"}), 33: ("reference point override", {4: "BBBB"}),
    35: ("rest numeral", {2: "h"}), 37: ("slashed stem", {0: ""}),
    38: ("small size", {0: ""}), 41: ("staff name", {0: ""}),
    44: ("tie direction", {1: "B"}), 45: ("tuplet", {10: "RRBB"}),
    47: ("voice id", {2: "h"}), 48: ("width", {2: "h"}),
    160: ("score part count", {2: "h"}), 161: ("score part info", {4: "hs", 6: "hl"}),
    162: ("part program", {2: "h"}),
}


class Problems:
    def __init__(self):
        self.items = []

    def add(self, where, text):
        self.items.append(f"{where}: {text}")


def fourcc(raw):
    return raw.decode("latin-1")


def field_width(kind, width):
    return {"B": 1, "b": 1, "h": 2, "R": 4, "S": width, "V8": 8, "F": 4, "s": 2, "l": 4}[kind]


def decode_value(kind, data, at, width):
    if kind == "B":
        return data[at]
    if kind == "b":
        return struct.unpack_from(">b", data, at)[0]
    if kind == "h":
        return struct.unpack_from(">h", data, at)[0]
    if kind == "R":
        return list(struct.unpack_from(">hh", data, at))
    if kind == "S":
        return struct.unpack_from(">h" if width == 2 else ">i", data, at)[0]
    if kind == "s":
        return struct.unpack_from(">h", data, at)[0]
    if kind == "l":
        return struct.unpack_from(">i", data, at)[0]
    if kind == "V8":
        return data[at:at + 8].rstrip(b"\0").decode("latin-1")
    if kind == "F":
        return fourcc(data[at:at + 4])
    raise ValueError(kind)


def encode_value(kind, value, width):
    if kind == "B":
        return struct.pack(">B", value & 0xFF)
    if kind == "b":
        return struct.pack(">b", value)
    if kind in ("h", "s"):
        return struct.pack(">h", value)
    if kind == "R":
        return struct.pack(">hh", *value)
    if kind == "S":
        return struct.pack(">h" if width == 2 else ">i", value)
    if kind == "l":
        return struct.pack(">i", value)
    if kind == "V8":
        return value.encode("latin-1")[:8].ljust(8, b"\0")
    if kind == "F":
        return value.encode("latin-1")
    raise ValueError(kind)


def tag_layout_kinds(layout):
    return [layout] if layout == "V8" else list(layout)


# ---------------------------------------------------------------- framing

class Node:
    def __init__(self, cid, size, start, path):
        self.id = cid
        self.size = size
        self.start = start          # offset of the id in the file
        self.path = path
        self.list_type = None
        self.members = []
        self.data = b""


def frame(data, problems):
    """The chunk tree as the sizes frame it, with every framing fault noted."""
    if len(data) < 12:
        problems.add("file", f"only {len(data)} bytes, less than a form header")
        return None
    cid, size = data[0:4], struct.unpack_from(">i", data, 4)[0]
    root = Node(fourcc(cid), size, 0, "form")
    if cid != b"RIFX":
        problems.add("form", f"id {fourcc(cid)!r} is not 'RIFX'")
    if size != len(data) - 8:
        problems.add("form", f"size {size} is not the file length {len(data)} - 8")
    if size % 2:
        problems.add("form", f"size {size} is odd")
    root.list_type = fourcc(data[8:12])
    if root.list_type not in ("NIFF", "FFIN"):
        problems.add("form", f"form type {root.list_type!r} is neither 'NIFF' nor 'FFIN'")
    end = min(8 + max(size, 4), len(data))
    frame_members(data, root, 12, end, problems)
    return root


def frame_members(data, parent, at, end, problems):
    index = 0
    while at < end:
        where = f"{parent.path}/{index}"
        if end - at < 8:
            problems.add(where, f"{end - at} bytes left in {parent.path}, less than a chunk header")
            return
        cid = data[at:at + 4]
        size = struct.unpack_from(">i", data, at + 4)[0]
        node = Node(fourcc(cid), size, at, f"{where}:{fourcc(cid)}")
        parent.members.append(node)
        data_start = at + 8
        if size < 0 or data_start + size > end:
            problems.add(node.path, f"size {size} runs past the end of {parent.path} "
                         f"(at most {end - data_start})")
            size = max(0, min(size, end - data_start))
        node.data = data[data_start:data_start + size]
        if cid in LIST_IDS:
            if node.size % 2:
                problems.add(node.path, f"list size {node.size} is odd")
            if size < 4:
                problems.add(node.path, f"list size {size} has no room for its type")
            else:
                node.list_type = fourcc(data[data_start:data_start + 4])
                node.path = f"{where}:LIST({node.list_type})"
                frame_members(data, node, data_start + 4, data_start + size, problems)
        at = data_start + size
        if size % 2:
            if at >= end:
                problems.add(node.path, f"pad byte missing after odd size {size}")
            elif data[at] != 0:
                problems.add(node.path, f"pad byte after odd size {size} is {data[at]}, not 0")
            at += 1
        index += 1


def walk(node):
    yield node
    for member in node.members:
        yield from walk(member)


# ---------------------------------------------------------------- decoding

def chunk_lengths(root, problems):
    """The fixed sizes and offset width from the file's own "clt "."""
    tables = [n for n in walk(root) if n.id == "clt "]
    if not tables:
        problems.add("file", "no 'clt ' chunk")
        return {}, 2
    table = tables[0]
    expected = {w: b"".join(struct.pack(">4si", i.encode(), s2 if w == 2 else s4)
                            for i, s2, s4 in CHUNK_LENGTHS) for w in (2, 4)}
    if table.data not in expected.values():
        problems.add(table.path, f"{len(table.data)} bytes that are neither chunk length table "
                     f"of {len(expected[2])} bytes")
    lengths = {}
    for at in range(0, len(table.data) - 7, 8):
        cid, fixed = struct.unpack_from(">4si", table.data, at)
        lengths[fourcc(cid)] = fixed
    part = lengths.get("part")
    if part not in (10, 14):
        problems.add(table.path, f"the 'part' entry {part} is neither 10 nor 14")
    return lengths, 4 if part == 14 else 2


def string_starts(root):
    tables = [n for n in walk(root) if n.id == "stbl"]
    if not tables:
        return None, []
    data = tables[0].data
    starts, strings, at = set(), [], 0
    while at < len(data):
        stop = data.find(b"\0", at)
        if stop < 0:
            strings.append({"offset": at, "text": data[at:].decode("latin-1"),
                            "unterminated": True})
            starts.add(at)
            break
        strings.append({"offset": at, "text": data[at:stop].decode("latin-1")})
        starts.add(at)
        at = stop + 1
    return starts, strings


def decode_fields(node, fixed_size, width, problems):
    layout = FIXED_FIELDS.get(node.id)
    if layout is None:
        return {"fixed": node.data[:fixed_size].hex()}
    fields, at = {}, 0
    for name, kind in layout:
        fields[name] = decode_value(kind, node.data, at, width)
        at += field_width(kind, width)
    if at != fixed_size:
        problems.add(node.path, f"fixed part of {fixed_size} bytes, the layout takes {at}")
    return fields


def decode_tags(node, fixed_size, problems):
    tags, at, data = [], fixed_size, node.data
    while at < len(data):
        if len(data) - at < 2:
            problems.add(node.path, f"tag at data offset {at} runs past the chunk")
            break
        tid, tsize = data[at], data[at + 1]
        body = at + 2
        if body + tsize > len(data):
            problems.add(node.path, f"tag {tid} of size {tsize} at data offset {at} "
                         f"runs past the chunk")
            break
        tag = {"id": tid}
        name, layouts = TAGS.get(tid, (None, {}))
        if name:
            tag["name"] = name
        if tsize in layouts:
            values, pos = [], body
            for kind in layouts[tsize]:
                values.append(decode_value(kind, data, pos, 2))
                pos += field_width(kind, 2)
            tag["values"] = values
            if tid == 161:
                tag["string offset"] = values[1]
        else:
            if layouts:
                problems.add(node.path, f"tag {tid} has size {tsize}, "
                             f"not one of {sorted(layouts)}")
            tag["hex"] = data[body:body + tsize].hex()
        tags.append(tag)
        at = body + tsize
        if tsize % 2:
            if at >= len(data):
                problems.add(node.path, f"pad byte of tag {tid} runs past the chunk")
                break
            if data[at] != 0:
                problems.add(node.path, f"pad byte of tag {tid} is {data[at]}, not 0")
            at += 1
    return tags


def decode(root, problems):
    lengths, width = chunk_lengths(root, problems)
    starts, strings = string_starts(root)

    def offsets_of(cid, fields, tags):
        out = [(name, fields[name]) for name, kind in FIXED_FIELDS.get(cid, []) if kind == "S"]
        out += [(f"tag {tag['id']}", tag["string offset"]) for tag in tags
                if "string offset" in tag]
        return out

    def visit(node):
        result = {"id": node.id, "size": node.size}
        if node.list_type is not None:
            result["type"] = node.list_type
            result["members"] = [visit(m) for m in node.members]
            return result
        if node.id == "clt ":
            result["entries"] = [[fourcc(node.data[a:a + 4]),
                                  struct.unpack_from(">i", node.data, a + 4)[0]]
                                 for a in range(0, len(node.data) - 7, 8)]
            return result
        if node.id == "stbl":
            result["strings"] = strings
            return result
        if node.id.startswith("I") and node.id not in lengths:
            if not node.data.endswith(b"\0"):
                problems.add(node.path, "text without its terminating byte 0")
            result["text"] = node.data.rstrip(b"\0").decode("latin-1")
            return result
        fixed = lengths.get(node.id)
        if fixed is None or fixed < 0:
            problems.add(node.path, f"chunk id {node.id!r} is not in the chunk length table")
            result["hex"] = node.data.hex()
            return result
        if node.size < fixed:
            problems.add(node.path, f"size {node.size} is less than the fixed size {fixed}")
            result["hex"] = node.data.hex()
            return result
        fields = decode_fields(node, fixed, width, problems)
        tags = decode_tags(node, fixed, problems)
        result["fields"] = fields
        if tags:
            result["tags"] = tags
        for name, offset in offsets_of(node.id, fields, tags):
            if offset == -1:
                continue
            if starts is None:
                problems.add(node.path, f"{name} names string offset {offset} "
                             f"but there is no string table")
            elif offset not in starts:
                problems.add(node.path, f"{name} names string offset {offset}, "
                             f"where no string starts")
        return result

    tree = visit(root)
    tree["form"] = root.list_type
    tree["offset width"] = width
    return tree


def tag_values(chunk, tid):
    for tag in chunk.get("tags", []):
        if tag["id"] == tid and "values" in tag:
            return tag["values"]
    return None


def data_chunks(tree):
    """The chunks of the data section in file order, each with its staff's
    id (tag 18 of its staff header: the same staff in every system)."""
    staff = [None]

    def visit(node):
        for member in node.get("members", []):
            if "members" in member:
                yield from visit(member)
                continue
            if member["id"] == "sthd":
                ident = tag_values(member, 18)
                staff[0] = ident[0] if ident else None
            yield staff[0], member

    for member in tree.get("members", []):
        if member.get("type") == "data":
            yield from visit(member)


# The kinds of symbols made of several chunks that share an id.
MULTI_NODE_KINDS = ("tie ", "slur", "beam", "hrpn", "octv", "pdlp", "tupl", "ornm", "lyrc")


def check_multi_nodes(tree, problems):
    """A symbol opened with a node count (tag 28) has that many chunks of its
    kind carrying its id (tag 18)."""
    opened, counts = {}, {}
    for _, chunk in data_chunks(tree):
        if chunk["id"] not in MULTI_NODE_KINDS:
            continue
        ident = tag_values(chunk, 18)
        if ident is None:
            continue
        key = (chunk["id"], ident[0])
        counts[key] = counts.get(key, 0) + 1
        nodes = tag_values(chunk, 28)
        if nodes is not None:
            if key in opened:
                problems.add([], f"{chunk['id']!r} id {ident[0]} is opened twice")
            opened[key] = nodes[0]
    for key, nodes in sorted(opened.items()):
        if counts[key] != nodes:
            problems.add([], f"{key[0]!r} id {key[1]} has {counts[key]} chunks, "
                         f"its node count says {nodes}")


def measure_length(fields):
    top, bottom = fields["top"], fields["bottom"]
    if top == -1:
        return (4, 4)
    if top == -2:
        return (2, 2)
    return (top, bottom)


def check_measure_starts(tree, problems):
    from fractions import Fraction
    length, last, current = {}, {}, -1
    for staff, chunk in data_chunks(tree):
        if chunk["id"] == "time":
            top, bottom = measure_length(chunk["fields"])
            if bottom:
                length[staff] = Fraction(top, bottom)
        elif chunk["id"] == "tmsl" and chunk["fields"]["type"] == 1:
            num, den = chunk["fields"]["start time"]
            start = Fraction(num, den) if den else None
            previous = last.get(staff)
            step = length.get(staff, Fraction(1))
            if previous is not None and start is not None and start - previous != step:
                problems.add([], f"staff {staff}: measure start {start} follows "
                             f"{previous}, not {previous + step}")
            last[staff] = start


def read_tree(path):
    with open(path, "rb") as f:
        data = f.read()
    problems = Problems()
    root = frame(data, problems)
    tree = decode(root, problems) if root else None
    return tree, problems


# ---------------------------------------------------------------- writing

def build(node, width):
    """The bytes of one node: id, size, data, pad."""
    if "list" in node:
        body = node["list"].encode("latin-1") + b"".join(build(m, width) for m in node["members"])
        return chunk(b"LIST", body)
    if "clt" in node:
        w = node["clt"]
        body = b"".join(struct.pack(">4si", i.encode(), s2 if w == 2 else s4)
                        for i, s2, s4 in CHUNK_LENGTHS)
        return chunk(b"clt ", body)
    if "strings" in node:
        body = b"".join(s.encode("latin-1") + b"\0" for s in node["strings"])
        return chunk(b"stbl", body)
    if "info" in node:
        return chunk(node["info"].encode("latin-1"), node["text"].encode("latin-1") + b"\0")
    cid = node["id"]
    if "raw" in node:
        return chunk(cid.encode("latin-1"), bytes.fromhex(node["raw"]))
    if "fixed" in node:
        body = bytes.fromhex(node["fixed"])
    else:
        values = node.get("fields", {})
        body = b"".join(encode_value(kind, values.get(name, [0, 0] if kind == "R" else
                                                      ("" if kind == "V8" else 0)), width)
                        for name, kind in FIXED_FIELDS[cid])
    for tag in node.get("tags", []):
        data = bytes.fromhex(tag.get("hex", ""))
        body += bytes([tag["id"], len(data)]) + data + (b"\0" if len(data) % 2 else b"")
    return chunk(cid.encode("latin-1"), body)


def chunk(cid, body):
    return cid + struct.pack(">i", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def locate(data, path):
    """The offset of the chunk at `path` (member indexes from the form)."""
    at = 0
    for index in path:
        at += 12
        for _ in range(index):
            size = struct.unpack_from(">i", data, at + 4)[0]
            at += 8 + size + size % 2
    return at


def write(spec, out_path):
    width = spec.get("width", 2)
    body = spec.get("form", "NIFF").encode("latin-1")
    body += b"".join(build(m, width) for m in spec.get("members", []))
    data = bytearray(chunk(b"RIFX", body))
    # Faults that change bytes in place first, then those that remove bytes
    # from the end (a cut) or from the middle (a pad).
    faults = spec.get("faults", [])
    for fault in faults:
        kind = fault["fault"]
        if kind == "size_too_large":
            at = locate(data, fault["path"])
            size = struct.unpack_from(">i", data, at + 4)[0]
            struct.pack_into(">i", data, at + 4, size + fault.get("by", 2))
        elif kind == "form_type":
            data[8:12] = fault["type"].encode("latin-1")
    for fault in faults:
        if fault["fault"] == "pad_missing":
            at = locate(data, fault["path"])
            size = struct.unpack_from(">i", data, at + 4)[0]
            if size % 2 == 0:
                raise SystemExit(f"pad_missing: the chunk at {fault['path']} has even size {size}")
            del data[at + 8 + size]
    for fault in faults:
        if fault["fault"] == "cut_short":
            del data[len(data) - fault["bytes"]:]
    for fault in faults:
        if fault["fault"] not in ("size_too_large", "form_type", "pad_missing", "cut_short"):
            raise SystemExit(f"unknown fault {fault['fault']!r}")
    with open(out_path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) >= 3 and argv[1] == "parse":
        tree, problems = read_tree(argv[2])
        if tree is not None and problems.items:
            tree["problems"] = problems.items
        json.dump(tree, sys.stdout, indent=1)
        sys.stdout.write("\n")
        return 0
    if len(argv) >= 3 and argv[1] == "check":
        options = argv[2:-1]
        tree, problems = read_tree(argv[-1])
        if tree is not None and not problems.items:
            if "--symbols" in options:
                check_multi_nodes(tree, problems)
            if "--full-measures" in options:
                check_measure_starts(tree, problems)
        for item in problems.items:
            print(item)
        if not problems.items:
            print("ok")
        return 1 if problems.items else 0
    if len(argv) >= 4 and argv[1] == "write":
        with open(argv[2]) as f:
            write(json.load(f), argv[3])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
