#!/usr/bin/env python3
"""Writes the truth of an engraved page as JSON, from LilyPond's SVG of it.

    page_truth.py PAGE.svg DPI OUT.json [--rotate DEGREES | --affine SX,RX,RY,SY,TX,TY]
    page_truth.py --affine-of WIDTH HEIGHT DEGREES SHEAR
    page_truth.py --erase PAGE.tif TRUTH.json CANCELLATION NATURAL...
    page_truth.py --erase-truth TRUTH.json CANCELLATION NATURAL...

The grobs carry classes (and LilyPond's own facts about them) through
output-attributes (truth_attributes.ily). Every place is scaled from the
SVG's viewBox to pixels of the page as Ghostscript rasterises the PDF at
DPI. With --rotate the points are turned as ImageMagick's "-distort SRT
DEGREES" turns the image: about the image centre, clockwise on screen. With --affine
they move as ImageMagick's "-distort AffineProjection" moves the image's
pixels; --affine-of prints those six numbers for a page of WIDTH x HEIGHT
pixels turned by DEGREES and sheared by SHEAR about its centre (a page
fed into a scanner askew).

Written per page: the size; staves (five lines: y of each line's centre,
its thickness, left and right end); barlines (x, width, top, bottom);
systems (lists of staff indices joined by a start bar, brace or bracket);
braces and brackets (boxes); clefs (box, glyph, staff); key signatures and
key cancellations (staff, sharps, flats, and each accidental's box and
staff position code: 128 bottom line .. 136 top line); symbols (per class of
SYMBOL_CLASSES, each symbol's box, its staff and the grob's data-...
facts, such as a script's glyph or the beam a stem belongs to).

--erase prints, one a line, the ImageMagick drawing arguments that paint the named
naturals of a key cancellation (indices from the left) white: the rows of
each natural's box but the rows the staff lines blacken on the page, and
no pixel of a neighbouring natural; --erase-truth prints the truth
without them, each cancellation keeping the list of the naturals it lost
and whether it still cancels: a reader takes naturals for a cancellation
only where more than half of those engraved are left, so two of four left
cancel nothing, and the key in force stays (the heads after it without an
accidental of their own take its sharps or flats).
"""
import json
import math
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


# The classes of symbols whose boxes the truth lists (truth_attributes.ily).
SYMBOL_CLASSES = ("NoteHead", "Stem", "Beam", "Flag", "Dots", "Rest", "Accidental", "Script",
                  "TimeSignature", "DynamicText", "LyricText", "Hairpin", "Slur", "Tie",
                  "TupletBracket", "TupletNumber", "VoltaBracket", "Arpeggio", "SustainPedal",
                  "ChordDiagram")
# The classes drawn in a text font, boxed by their texts too. A chord
# diagram's texts are left out: its box is its grid and dots, and a markup
# beside it may carry its class.
TEXT_CLASSES = ("TupletNumber",)


def parse_transform(text):
    """Returns (sx, sy, tx, ty) of a translate/scale list: p' = (sx x + tx, sy y + ty)."""
    sx, sy, tx, ty = 1.0, 1.0, 0.0, 0.0
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(a) for a in NUMBER.findall(args)]
        if name == "translate":
            tx += sx * v[0]
            ty += sy * (v[1] if len(v) > 1 else 0.0)
        elif name == "scale":
            sx *= v[0]
            sy *= v[1] if len(v) > 1 else v[0]
        else:
            raise ValueError("transform %s not handled" % name)
    return sx, sy, tx, ty


def compose(outer, inner):
    sx, sy, tx, ty = outer
    isx, isy, itx, ity = inner
    return (sx * isx, sy * isy, sx * itx + tx, sy * ity + ty)


def apply(t, x, y):
    return (t[0] * x + t[2], t[1] * y + t[3])


def path_points(d):
    """Points on the outline of an SVG path (cubic and quadratic curves sampled)."""
    tokens = re.findall(r"[MmLlHhVvCcSsQqTtZzAa]|" + NUMBER.pattern, d)
    points, i = [], 0
    x = y = sx0 = sy0 = 0.0
    last_ctrl = None
    cmd = None

    def num():
        nonlocal i
        value = float(tokens[i])
        i += 1
        return value

    def sample(p0, ctrl, p3, cubic):
        for k in range(1, 17):
            t = k / 16
            if cubic:
                (x1, y1), (x2, y2) = ctrl
                px = (1-t)**3*p0[0] + 3*(1-t)**2*t*x1 + 3*(1-t)*t*t*x2 + t**3*p3[0]
                py = (1-t)**3*p0[1] + 3*(1-t)**2*t*y1 + 3*(1-t)*t*t*y2 + t**3*p3[1]
            else:
                (x1, y1), = ctrl
                px = (1-t)**2*p0[0] + 2*(1-t)*t*x1 + t*t*p3[0]
                py = (1-t)**2*p0[1] + 2*(1-t)*t*y1 + t*t*p3[1]
            points.append((px, py))

    while i < len(tokens):
        if re.match(r"[A-Za-z]", tokens[i]):
            cmd = tokens[i]
            i += 1
            if cmd in "Zz":
                x, y = sx0, sy0
                points.append((x, y))
                last_ctrl = None
                continue
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if c == "M":
            x, y = ox + num(), oy + num()
            sx0, sy0 = x, y
            points.append((x, y))
            cmd = "l" if rel else "L"
            last_ctrl = None
        elif c == "L":
            x, y = ox + num(), oy + num()
            points.append((x, y))
            last_ctrl = None
        elif c == "H":
            x = (x if rel else 0.0) + num()
            points.append((x, y))
            last_ctrl = None
        elif c == "V":
            y = (y if rel else 0.0) + num()
            points.append((x, y))
            last_ctrl = None
        elif c in "CS":
            if c == "C":
                c1 = (ox + num(), oy + num())
            else:
                c1 = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl else (x, y)
            c2 = (ox + num(), oy + num())
            end = (ox + num(), oy + num())
            sample((x, y), (c1, c2), end, True)
            last_ctrl = c2
            x, y = end
        elif c in "QT":
            if c == "Q":
                c1 = (ox + num(), oy + num())
            else:
                c1 = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl else (x, y)
            end = (ox + num(), oy + num())
            sample((x, y), (c1,), end, False)
            last_ctrl = c1
            x, y = end
        else:
            raise ValueError("path command %s not handled" % cmd)
    return points


# The SVG backend writes a text font's glyphs (a tuplet's number, a chord
# diagram's open and muted strings) as text, not outlines; its box is
# estimated from the font size: figures and capitals stand this high above
# the baseline, and a glyph takes this advance on average, in ems.
TEXT_HEIGHT_EM = 0.72
TEXT_ADVANCE_EM = 0.55


def text_corners(element, t):
    """The corners of a text element's estimated box, in page units."""
    size = float(element.get("font-size", "0"))
    width = TEXT_ADVANCE_EM * size * len("".join(element.itertext()).strip())
    x = float(element.get("x", "0"))
    x -= {"middle": width / 2, "end": width}.get(element.get("text-anchor"), 0.0)
    y = float(element.get("y", "0"))
    return [apply(t, x, y - TEXT_HEIGHT_EM * size), apply(t, x + width, y)]


def shapes(element, transform, text=False):
    """(tag, points, stroke) of every drawn shape below `element`, in page units;
    with `text`, the estimated boxes of its texts too."""
    t = compose(transform, parse_transform(element.get("transform")))
    tag = element.tag.split("}")[-1]
    if tag == "line":
        p1 = apply(t, float(element.get("x1")), float(element.get("y1")))
        p2 = apply(t, float(element.get("x2")), float(element.get("y2")))
        yield "line", [p1, p2], float(element.get("stroke-width", "0")) * abs(t[1])
    elif tag == "rect":
        x, y = float(element.get("x")), float(element.get("y"))
        w, h = float(element.get("width")), float(element.get("height"))
        yield "rect", [apply(t, x, y), apply(t, x + w, y + h)], 0.0
    elif tag == "path":
        stroke = float(element.get("stroke-width", "0")) * abs(t[0])
        yield "path", [apply(t, px, py) for px, py in path_points(element.get("d"))], stroke
    elif tag == "text" and text:
        yield "text", text_corners(element, t), 0.0
    elif tag == "polygon":
        # A beam: its corners, drawn with a round stroke around them.
        v = [float(n) for n in NUMBER.findall(element.get("points", ""))]
        stroke = float(element.get("stroke-width", "0")) * abs(t[0])
        yield "polygon", [apply(t, v[i], v[i + 1]) for i in range(0, len(v) - 1, 2)], stroke
    for child in element:
        yield from shapes(child, t, text)


def box(points, stroke=0.0):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return [min(xs) - stroke / 2, min(ys) - stroke / 2, max(xs) + stroke / 2, max(ys) + stroke / 2]


def union(boxes):
    return [min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes)]


def glyph_groups(group):
    """The translated sub-groups of a grob's group: one per glyph."""
    found = []
    for element in group.iter():
        if element.tag.split("}")[-1] == "g" and (element.get("transform") or "").startswith("translate"):
            found.append(element)
    return found


def read_page(svg, dpi):
    root = ET.parse(svg).getroot()
    vb = [float(v) for v in root.get("viewBox").split()]
    width_mm = float(root.get("width").replace("mm", ""))
    height_mm = float(root.get("height").replace("mm", ""))
    scale = width_mm / vb[2] / 25.4 * dpi  # pixels per SVG unit
    width_px = round(width_mm / 25.4 * dpi)
    height_px = round(height_mm / 25.4 * dpi)
    classes = {}
    for group in root.iter():
        name = group.get("class")
        if name:
            classes.setdefault(name, []).append(group)
    px = lambda v: v * scale

    staves = []
    for group in classes.get("StaffSymbol", []):
        lines = []
        for tag, pts, stroke in shapes(group, (1, 1, 0, 0)):
            if tag == "line":
                lines.append({"y": px(pts[0][1]), "thickness": px(stroke),
                              "x1": px(min(pts[0][0], pts[1][0]) - stroke / 2),
                              "x2": px(max(pts[0][0], pts[1][0]) + stroke / 2)})
        lines.sort(key=lambda l: l["y"])
        staves.append({"lines": lines})
    staves.sort(key=lambda s: s["lines"][0]["y"])

    def staff_of(y):
        return min(range(len(staves)),
                   key=lambda i: abs((staves[i]["lines"][0]["y"] + staves[i]["lines"][-1]["y"]) / 2 - y))

    def position(staff, y):
        bottom = staves[staff]["lines"][-1]["y"]
        space = (bottom - staves[staff]["lines"][0]["y"]) / 4
        return 128 + round((bottom - y) / (space / 2))

    barlines = []
    for name in ("BarLine", "SpanBar", "SystemStartBar"):
        for group in classes.get(name, []):
            for tag, pts, stroke in shapes(group, (1, 1, 0, 0)):
                if tag in ("rect", "path", "line"):
                    b = [px(v) for v in box(pts, stroke)]
                    barlines.append({"kind": name, "x": b[0], "width": b[2] - b[0],
                                     "top": b[1], "bottom": b[3]})

    def boxes_of(name):
        result = []
        for group in classes.get(name, []):
            b = union([box(pts, stroke) for _, pts, stroke in shapes(group, (1, 1, 0, 0))])
            result.append([px(v) for v in b])
        return result

    braces = boxes_of("SystemStartBrace")
    brackets = boxes_of("SystemStartBracket")

    # Systems: staves joined by a start bar, brace or bracket reaching both.
    joins = [b for b in boxes_of("SystemStartBar")] + braces + brackets
    system_of = list(range(len(staves)))
    for j in joins:
        inside = [i for i, s in enumerate(staves)
                  if s["lines"][0]["y"] >= j[1] - 2 and s["lines"][-1]["y"] <= j[3] + 2]
        for i in inside[1:]:
            old = system_of[i]
            system_of = [system_of[inside[0]] if v == old else v for v in system_of]
    systems = []
    for i in range(len(staves)):
        if not systems or system_of[i] != system_of[systems[-1][0]]:
            systems.append([])
        systems[-1].append(i)

    clefs = []
    for group in classes.get("Clef", []):
        b = [px(v) for v in union([box(p, s) for _, p, s in shapes(group, (1, 1, 0, 0))])]
        clefs.append({"box": b, "glyph": group.get("data-glyph"), "staff": staff_of((b[1] + b[3]) / 2)})
    clefs.sort(key=lambda c: (c["staff"], c["box"][0]))

    def accidentals(name):
        result = []
        for group in classes.get(name, []):
            glyphs = []
            for g in glyph_groups(group):
                t = parse_transform(g.get("transform"))
                pts = [p for _, p, s in shapes(g, (1, 1, 0, 0))]
                if not pts:
                    continue
                b = [px(v) for v in union([box(p) for p in pts])]
                glyphs.append({"box": b, "origin_y": px(t[3])})
            if not glyphs:
                continue
            staff = staff_of(glyphs[0]["origin_y"])
            for g in glyphs:
                g["position"] = position(staff, g.pop("origin_y"))
            glyphs.sort(key=lambda g: g["box"][0])
            result.append({"staff": staff, "sharps": int(group.get("data-sharps")),
                           "flats": int(group.get("data-flats")), "accidentals": glyphs})
        result.sort(key=lambda k: (k["staff"], k["accidentals"][0]["box"][0]))
        return result

    # Every symbol of the classes below: its box, its staff and the facts
    # the grob carried (data-...).
    symbols = {}
    for name in SYMBOL_CLASSES:
        found = []
        for group in classes.get(name, []):
            parts = [box(p, s) for _, p, s in shapes(group, (1, 1, 0, 0), name in TEXT_CLASSES)]
            if not parts or not staves:
                continue
            b = [px(v) for v in union(parts)]
            entry = {"box": b, "staff": staff_of((b[1] + b[3]) / 2)}
            # A beam's slope (dy/dx on the page), from the ends of its first line.
            lines = [p for tag, p, _ in shapes(group, (1, 1, 0, 0)) if tag == "polygon" and len(p) == 4]
            if name == "Beam" and lines:
                p = lines[0]
                right = ((p[0][1] + p[1][1]) / 2, p[0][0])
                left = ((p[2][1] + p[3][1]) / 2, p[2][0])
                if right[1] != left[1]:
                    entry["slope"] = (right[0] - left[0]) / (right[1] - left[1])
            # A chord diagram's strings: its string lines, the rects drawn
            # taller than wide (its fret lines lie across them).
            if name == "ChordDiagram":
                entry["strings"] = sum(1 for tag, p, _ in shapes(group, (1, 1, 0, 0))
                                       if tag == "rect"
                                       and abs(p[1][1] - p[0][1]) > 2 * abs(p[1][0] - p[0][0]))
            for key, value in group.attrib.items():
                if key.startswith("data-"):
                    entry[key[5:]] = value
            found.append(entry)
        found.sort(key=lambda e: (e["staff"], e["box"][0], e["box"][1]))
        symbols[name] = found

    return {"width": width_px, "height": height_px, "dpi": dpi, "staves": staves, "symbols": symbols,
            "barlines": sorted(barlines, key=lambda b: (b["top"], b["x"])), "systems": systems,
            "braces": braces, "brackets": brackets, "clefs": clefs,
            "key_signatures": accidentals("KeySignature"),
            "key_cancellations": accidentals("KeyCancellation")}


def rotate(truth, degrees):
    """Turns every point as ImageMagick's -distort SRT turns the pixels."""
    a = math.radians(degrees)
    cx, cy = truth["width"] / 2, truth["height"] / 2

    def turn(x, y):
        dx, dy = x - cx, y - cy
        return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))

    transform(truth, turn)
    truth["rotation"] = degrees


def affine_of(width, height, degrees, shear):
    """The affine map of a page put on a scanner: turned by DEGREES and
    sheared by SHEAR (x moves by SHEAR times y), both about the page's
    centre. Returns ImageMagick's AffineProjection (sx, rx, ry, sy, tx, ty):
    x' = sx x + ry y + tx, y' = rx x + sy y + ty."""
    a = math.radians(degrees)
    cx, cy = width / 2, height / 2
    sx, ry = math.cos(a), math.cos(a) * shear - math.sin(a)
    rx, sy = math.sin(a), math.sin(a) * shear + math.cos(a)
    tx = cx - sx * cx - ry * cy
    ty = cy - rx * cx - sy * cy
    return sx, rx, ry, sy, tx, ty


def warp(truth, coefficients):
    """Moves every point as ImageMagick's -distort AffineProjection moves the
    pixels."""
    sx, rx, ry, sy, tx, ty = coefficients
    transform(truth, lambda x, y: (sx * x + ry * y + tx, rx * x + sy * y + ty))
    truth["affine"] = list(coefficients)


def transform(truth, turn):
    """Moves every point of the truth by the point map TURN; a box becomes the
    box around its moved corners, a staff line keeps both moved ends."""
    for staff in truth["staves"]:
        for line in staff["lines"]:
            line["x1"], line["y1"] = turn(line["x1"], line["y"])
            line["x2"], line["y2"] = turn(line["x2"], line["y"])
            line["y"] = (line["y1"] + line["y2"]) / 2

    def turn_box(b):
        corners = [turn(b[0], b[1]), turn(b[2], b[1]), turn(b[0], b[3]), turn(b[2], b[3])]
        return [min(c[0] for c in corners), min(c[1] for c in corners),
                max(c[0] for c in corners), max(c[1] for c in corners)]

    for bar in truth["barlines"]:
        b = turn_box([bar["x"], bar["top"], bar["x"] + bar["width"], bar["bottom"]])
        bar.update({"x": b[0], "top": b[1], "bottom": b[3]})
    truth["braces"] = [turn_box(b) for b in truth["braces"]]
    truth["brackets"] = [turn_box(b) for b in truth["brackets"]]
    for clef in truth["clefs"]:
        clef["box"] = turn_box(clef["box"])
    for key in truth["key_signatures"] + truth["key_cancellations"]:
        for acc in key["accidentals"]:
            acc["box"] = turn_box(acc["box"])
    for found in truth.get("symbols", {}).values():
        for symbol in found:
            symbol["box"] = turn_box(symbol["box"])


def black_rows(page, left, top, right, bottom):
    """For each row of the part of the page, the number of black pixels."""
    pbm = subprocess.run(["convert", page, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                          "+repage", "-compress", "none", "pbm:-"],
                         check=True, capture_output=True, text=True).stdout.split()
    width, height = int(pbm[1]), int(pbm[2])
    pixels = "".join(pbm[3:])
    return [pixels[r * width:(r + 1) * width].count("1") for r in range(height)]


def erase_arguments(page, truth, cancellation, naturals):
    key = truth["key_cancellations"][cancellation]
    staff = truth["staves"][key["staff"]]
    boxes = [a["box"] for a in key["accidentals"]]
    # Staff-line rows: rows black along nine tenths of the staff's length.
    x1, x2 = math.ceil(staff["lines"][0]["x1"]), math.floor(staff["lines"][0]["x2"])
    top = math.floor(min(b[1] for b in boxes)) - 1
    bottom = math.ceil(max(b[3] for b in boxes)) + 2
    counts = black_rows(page, x1, top, x2, bottom)
    line_rows = {top + r for r, c in enumerate(counts) if c * 10 >= (x2 - x1) * 9}
    args = []
    for n in naturals:
        b = boxes[n]
        spans = []  # [first row, last row, left, right], corners included
        for r in range(math.floor(b[1]) - 1, math.ceil(b[3]) + 2):
            if r in line_rows:
                continue
            left, right = math.floor(b[0]) - 1, math.ceil(b[2]) + 1
            # Where a neighbour's box reaches this row, stop short of its ink:
            # Ghostscript blackens the pixels whose centres the glyph covers.
            if n > 0 and within_rows(boxes[n - 1], r):
                left = max(left, math.floor(boxes[n - 1][2] - 0.5) + 1)
            if n + 1 < len(boxes) and within_rows(boxes[n + 1], r):
                right = min(right, math.ceil(boxes[n + 1][0] - 0.5) - 1)
            if spans and spans[-1][1] == r - 1 and spans[-1][2:] == [left, right]:
                spans[-1][1] = r
            else:
                spans.append([r, r, left, right])
        for first, last, left, right in spans:
            args += ["-fill", "white", "-draw", "rectangle %d,%d %d,%d" % (left, first, right, last)]
    return args


# The pitch classes a key alters, in the order its sharps or flats are
# written: F C G D A E B sharp, B E A D G C F flat.
SHARP_CLASSES = [5, 0, 7, 2, 9, 4, 11]
FLAT_CLASSES = [11, 4, 9, 2, 7, 0, 5]


def keep_key(truth, key):
    """A cancellation that cancels nothing leaves the key it would have
    cancelled in force: the heads of its staff after it, up to the staff's
    next key signature, that have no accidental beside them take that key's
    sharp or flat (LilyPond wrote them in the key the naturals led to)."""
    staff = key["staff"]
    after = max(a["box"][2] for a in key["accidentals"])
    step, classes = (1, SHARP_CLASSES[:key["sharps"]]) if key["sharps"] else (-1, FLAT_CLASSES[:key["flats"]])
    until = min((k["accidentals"][0]["box"][0] for k in truth["key_signatures"]
                 if k["staff"] == staff and k["accidentals"][0]["box"][0] > after), default=math.inf)
    symbols = truth["symbols"]
    marks = [a["box"] for a in symbols.get("Accidental", []) if a["staff"] == staff]
    for head in symbols.get("NoteHead", []):
        b = head["box"]
        if head["staff"] != staff or not after < b[0] < until or int(head["midi"]) % 12 not in classes:
            continue
        middle = (b[1] + b[3]) / 2
        # An accidental beside a head ends within a head's width left of it.
        if any(m[1] < middle < m[3] and b[0] - (b[2] - b[0]) < m[2] <= b[0] + 1 for m in marks):
            continue
        head["midi"] = str(int(head["midi"]) + step)


def within_rows(box, row):
    return math.floor(box[1]) - 1 <= row <= math.ceil(box[3]) + 1


def main(argv):
    if argv[1] == "--erase":
        truth = json.load(open(argv[3]))
        naturals = [int(n) for n in argv[5:]]
        print("\n".join(erase_arguments(argv[2], truth, int(argv[4]), naturals)))
        return
    if argv[1] == "--erase-truth":
        truth = json.load(open(argv[2]))
        cancellation = int(argv[3])
        naturals = [int(n) for n in argv[4:]]
        key = truth["key_cancellations"][cancellation]
        key["erased"] = naturals
        engraved = len(key["accidentals"])
        key["accidentals"] = [a for i, a in enumerate(key["accidentals"]) if i not in naturals]
        key["cancels"] = 2 * len(key["accidentals"]) > engraved
        if not key["cancels"]:
            keep_key(truth, key)
        print(json.dumps(truth, indent=1))
        return
    if argv[1] == "--affine-of":
        print(",".join("%.9f" % c for c in affine_of(float(argv[2]), float(argv[3]), float(argv[4]),
                                                      float(argv[5]))))
        return
    svg, dpi, out = argv[1], int(argv[2]), argv[3]
    truth = read_page(svg, dpi)
    if len(argv) > 4 and argv[4] == "--rotate":
        rotate(truth, float(argv[5]))
    elif len(argv) > 4 and argv[4] == "--affine":
        warp(truth, [float(c) for c in argv[5].split(",")])
    with open(out, "w") as f:
        json.dump(truth, f, indent=1)


if __name__ == "__main__":
    main(sys.argv)
