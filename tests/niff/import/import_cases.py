#!/usr/bin/env python3
"""NIFF files for the import's tests, each made by niff_tool.py's writer.

  import_cases.py OUTDIR     writes every case as OUTDIR/NAME.nif
  import_cases.py --full PAGES PATH
                             writes one file of PAGES pages of 36 systems of
                             36 staves, as many as a score holds

A case is a small, valid score frame (pages of systems of staves, each with
its header tags and measure-start time-slices) with one change. The names
say the change; the tests say what each must give.
"""

import copy
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import niff_tool  # noqa: E402


def tag(tid, fmt="", *values):
    return {"id": tid, "hex": struct.pack(">" + fmt, *values).hex()}


def staff_header(x, y, width=1800, height=100, lines=None, part=0, number=None, keep=(1, 48, 17)):
    tags = []
    if 1 in keep:
        tags.append(tag(1, "hh", x, y))
    if 48 in keep:
        tags.append(tag(48, "h", width))
    if 17 in keep:
        tags.append(tag(17, "h", height))
    if lines is not None:
        tags.append(tag(29, "B", lines))
    if part is not None:
        tags.append(tag(32, "h", part))
    if number is not None:
        tags.append(tag(18, "h", number))
    return {"id": "sthd", "tags": tags}


def slice_chunk(kind, x, y=0, column=None):
    tags = [tag(1, "hh", x, y)]
    if column is not None:
        tags.append(tag(2, "B", column))
    return {"id": "tmsl", "fields": {"type": kind, "start time": [0, 1]}, "tags": tags}


def staff(x, y, number, **header):
    # Two measures of 900 units; the y of a measure start is the staff's height.
    height = header.get("height", 100)
    return {"list": "staf", "members": [
        staff_header(x, y, number=number, **header),
        slice_chunk(1, 0, height),
        slice_chunk(2, 0),
        slice_chunk(1, 900, height),
        slice_chunk(2, 0),
    ]}


def system(y, staves, gap=200, **header):
    return {"list": "syst", "members": [{"id": "syhd"}] + [
        staff(300, y + k * gap, k, **header) for k in range(staves)]}


def page(systems, staves, width=2400, height=3300, page_tags=(48, 17)):
    tags = []
    if 48 in page_tags:
        tags.append(tag(48, "h", width))
    if 17 in page_tags:
        tags.append(tag(17, "h", height))
    return {"list": "page", "members": [{"id": "pghd", "tags": tags}] + [
        system(300 + s * 600, staves) for s in range(systems)]}


def setup(version="6b", units=1, factor=300, parts=1, info=None, transposition=0, fonts=None):
    # Offsets: "Piano" 0, "Pno." 6, "Times New Roman" 11, the long name 27,
    # "1.-3." 62, "2." 68.
    # Then "032010" 71, "Bbm7/F" 78, "Accelerando" 85, "allegro " 97.
    strings = ["Piano", "Pno.", "Times New Roman", "A Very Long Instrument Name Indeed", "1.-3.", "2.",
               "032010", "Bbm7/F", "Accelerando", "allegro "]
    members = [
        {"clt": 2},
        {"id": "nnfo", "fields": {"version": version, "program type": 1, "standard units": units,
                                  "absolute units": factor, "midi clocks per quarter": 480}},
        {"list": "prts", "members": [
            {"id": "part", "fields": {"part id": p, "name": 27 if p == 1 else 0, "abbreviation": 6,
                                      "staves": 1, "transposition": transposition}}
            for p in range(parts)]},
        {"strings": strings},
        {"list": "fnts", "members": [
            {"id": "fntd", "fields": {"font name": 11, "size": size, "style": style}}
            for size, style in (fonts or [(-240, 1)])]},
    ]
    if info:
        members.append({"list": "INFO", "members": [{"info": i, "text": t} for i, t in info]})
    return {"list": "setp", "members": members}


def score(pages=2, systems=2, staves=2, **kw):
    return {"form": "NIFF", "width": 2, "members": [
        setup(**kw), {"list": "data", "members": [page(systems, staves) for _ in range(pages)]}]}


def content(members, staves=1):
    """One page, one system; the first staff's objects after its first
    measure start are `members`, the other staves keep their frame."""
    s = score(pages=1, systems=1, staves=staves)
    first = s["members"][1]["members"][0]["members"][1]["members"][1]
    first["members"] = [first["members"][0], slice_chunk(1, 0, 100)] + members
    return s


def stem(up=None, flags=None, voice=None, grace=False, placement=None, hidden=False):
    tags = []
    if placement is not None:
        tags.append(tag(1, "hh", *placement))
    if up is not None:
        tags.append(tag(22, "BBB", 0, 1 if up else 2, 0))
    if flags is not None:
        tags.append(tag(27, "B", flags))
    if voice is not None:
        tags.append(tag(47, "h", voice))
    if grace:
        tags.append(tag(14, "hhhh", 0, 1, 1, 8))
    if hidden:
        tags.append(tag(19))
    return {"id": "stem", "tags": tags}


def note(step, shape=4):
    return {"id": "note", "fields": {"shape": shape, "staff step": step, "duration": [1, 4]}}


def rest(shape, step=4, numeral=None):
    tags = [tag(35, "h", numeral)] if numeral is not None else []
    return {"id": "rest", "fields": {"shape": shape, "staff step": step, "duration": [1, 4]},
            "tags": tags}


def content_cases(made):
    """The events and symbols of one staff, one case a behaviour."""
    made["eighth_by_flag"] = content([slice_chunk(2, 200), stem(up=True, flags=1), note(4)])
    made["sixteenth_by_beam"] = content([
        slice_chunk(2, 200), stem(up=True),
        {"id": "beam", "fields": {"parts left": 0, "parts right": 2}}, note(4),
        slice_chunk(2, 300), stem(up=True),
        {"id": "beam", "fields": {"parts left": 2, "parts right": 0}}, note(5),
        slice_chunk(2, 400), stem(up=False),
        {"id": "beam", "fields": {"parts left": 0, "parts right": 1}}, note(6),
        slice_chunk(2, 500), stem(up=False),
        {"id": "beam", "fields": {"parts left": 1, "parts right": 0}}, note(6)])
    made["odd_shapes"] = content([slice_chunk(2, 200), stem(up=True), note(4, shape=0),
                                  slice_chunk(2, 400), stem(up=True), note(4, shape=7)])
    made["two_stems_one_slice"] = content([slice_chunk(2, 300), stem(up=True, voice=0), note(6),
                                           stem(up=False, voice=1), note(1)])
    made["grace_before_note"] = content([slice_chunk(2, 300), stem(up=True, grace=True), note(6),
                                         slice_chunk(2, 340), stem(up=True), note(4)])
    made["measure_rests"] = content([slice_chunk(2, 300), rest(12, numeral=12)], staves=1)
    made["measure_rest_plain"] = content([slice_chunk(2, 300), rest(12)], staves=1)
    made["measure_rest_numeral_300"] = content([slice_chunk(2, 300), rest(12, numeral=300)])
    made["measure_rest_numeral_0"] = content([slice_chunk(2, 300), rest(12, numeral=0)])
    made["ornament_accidental"] = content([
        slice_chunk(2, 300), stem(up=True), note(4),
        {"id": "ornm", "fields": {"shape": 1}, "tags": [tag(22, "BBB", 0, 1, 0)]},
        {"id": "acdl", "fields": {"shape": 4}, "tags": [tag(3, "4s", b"ornm")]}])
    made["dots_of_a_chord"] = content([slice_chunk(2, 300), stem(up=True), note(4), {"id": "augd"},
                                       note(6), {"id": "augd"}])
    made["voices"] = content([slice_chunk(2, 300), stem(up=True, voice=6), note(4),
                              slice_chunk(2, 500), stem(up=True), note(4),
                              slice_chunk(2, 700), stem(up=True, voice=-1), note(4)])
    made["tie_end_only"] = content([
        slice_chunk(2, 300), stem(up=True), note(4), {"id": "tie ", "tags": [tag(18, "h", 3)]},
        slice_chunk(2, 500), stem(up=True), note(4)])
    made["tie_both"] = content([
        slice_chunk(2, 300), stem(up=True), note(4),
        {"id": "tie ", "tags": [tag(18, "h", 3), tag(28, "h", 2), tag(44, "B", 1)]},
        slice_chunk(2, 500), stem(up=True), note(4), {"id": "tie ", "tags": [tag(18, "h", 3)]}])
    made["signatures"] = content([
        {"id": "clef", "fields": {"shape": 1, "staff step": 2, "octave": 2},
         "tags": [tag(1, "hh", 40, 0)]},
        {"id": "keys", "fields": {"key code": 10}, "tags": [tag(1, "hh", 120, 0)]},
        {"id": "keys", "fields": {"key code": -3}, "tags": [tag(1, "hh", 160, 0)]},
        slice_chunk(2, 400),
        {"id": "clef", "fields": {"shape": 3, "staff step": 6, "octave": 0},
         "tags": [tag(1, "hh", 0, 0)]},
        slice_chunk(2, 600),
        {"id": "clef", "fields": {"shape": 9, "staff step": 2, "octave": 0},
         "tags": [tag(1, "hh", 0, 0)]}])
    # Common time on every staff of three: inserted once, from the third.
    s = score(pages=1, systems=1, staves=3)
    for k in range(3):
        st = s["members"][1]["members"][0]["members"][1]["members"][1 + k]
        st["members"] = [st["members"][0], slice_chunk(1, 0, 100),
                         {"id": "clef", "fields": {"shape": 1, "staff step": 2, "octave": 0},
                          "tags": [tag(1, "hh", 40, 0)]},
                         {"id": "time", "fields": {"top": -1, "bottom": 255},
                          "tags": [tag(1, "hh", 200, 0)]}]
    made["common_time_three_staves"] = s
    # A tune for the window test: a clef, two sharps, 4/4 and a measure of
    # notes, chords and a rest on each staff of a page of four.
    s = score(pages=1, systems=2, staves=2)
    for sy in range(2):
        for k in range(2):
            st = s["members"][1]["members"][0]["members"][1 + sy]["members"][1 + k]
            tune = [st["members"][0], slice_chunk(1, 0, 100),
                    {"id": "clef", "fields": {"shape": 1 if k == 0 else 2, "staff step": 2 if k == 0 else 6,
                                              "octave": 0}, "tags": [tag(1, "hh", 40, 0)]},
                    {"id": "keys", "fields": {"key code": 2}, "tags": [tag(1, "hh", 110, 0)]},
                    {"id": "time", "fields": {"top": 4, "bottom": 4}, "tags": [tag(1, "hh", 190, 0)]}]
            steps = [2, 4, 6, 8, 7, 5, 3, 1, 0, 2, 4, 6, 5, 3]
            for i, step in enumerate(steps):
                tune.append(slice_chunk(2, 260 + 110 * i))
                tune.append(stem(up=step < 4))
                tune.append(note(step, shape=4 if i % 4 else 3))
                if i % 3 == 0:
                    tune.append(note(step + 4 if step < 5 else step - 4, shape=4 if i % 4 else 3))
            tune.append(slice_chunk(2, 1820))
            tune.append(rest(4))
            st["members"] = tune
    made["tune"] = s
    s = copy.deepcopy(s)
    for sy in range(2):
        for k in range(2):
            st = s["members"][1]["members"][0]["members"][1 + sy]["members"][1 + k]
            st["members"] = st["members"][:5]
    made["tune_frame"] = s
    def tuplet(notes, in_time_of, nid=None, nodes=None):
        tags = [tag(45, "hhhhBB", notes, 1, in_time_of, 1, 0, 0)]
        if nid is not None:
            tags.append(tag(18, "h", nid))
        if nodes is not None:
            tags.append(tag(28, "h", nodes))
        return {"id": "tupl", "tags": tags}

    def triplet(first_ratio):
        members = []
        for i in range(3):
            members += [slice_chunk(2, 300 + 100 * i), stem(up=True, flags=1)]
            members.append(tuplet(first_ratio, 2, 4, 3) if i == 0 else {"id": "tupl", "tags": [tag(18, "h", 4)]})
            members.append(note(4))
        return members

    made["tuplet_zero_ratio"] = content(triplet(0))
    made["tuplet_three"] = content(triplet(3))
    made["arpeggio_without_id"] = content([slice_chunk(2, 300), stem(up=True), note(4), note(6),
                                           {"id": "arpg", "fields": {"shape": 0}}])
    made["slurs"] = content([
        slice_chunk(2, 300), stem(up=True), note(4),
        {"id": "slur", "tags": [tag(1, "hh", 0, -20), tag(18, "h", 5), tag(28, "h", 2)]},
        slice_chunk(2, 500), stem(up=True), note(5),
        {"id": "slur", "tags": [tag(1, "hh", 0, -20), tag(18, "h", 5)]},
        {"id": "slur", "tags": [tag(1, "hh", 0, -20), tag(18, "h", 6), tag(28, "h", 2)]},
        slice_chunk(2, 700), stem(up=True), note(6)])
    made["marks"] = content([
        slice_chunk(2, 300), stem(up=True), note(4),
        {"id": "fing", "fields": {"fingering": 3}, "tags": [tag(1, "hh", 0, -20), tag(3, "4s", b"tmsl")]},
        {"id": "fing", "fields": {"fingering": 11}, "tags": [tag(1, "hh", 0, -20), tag(3, "4s", b"tmsl")]},
        {"id": "fing", "fields": {"fingering": 2}, "tags": [tag(1, "hh", 0, -20)]},
        {"id": "artc", "fields": {"shape": 6}, "tags": [tag(1, "hh", 0, -30), tag(3, "4s", b"tmsl")]},
        slice_chunk(2, 600),
        {"id": "rest", "fields": {"shape": 14, "staff step": 8, "duration": [0, 1]},
         "tags": [tag(1, "hh", 0, -20)]},
        {"id": "pdlp", "fields": {"shape": 1}, "tags": [tag(1, "hh", 0, 150)]},
        {"id": "pdlp", "fields": {"shape": 4}, "tags": [tag(1, "hh", 0, 150), tag(18, "h", 1),
                                                      tag(28, "h", 2)]},
        {"id": "pdlp", "fields": {"shape": 6}, "tags": [tag(1, "hh", 0, 150), tag(18, "h", 2),
                                                      tag(28, "h", 2)]},
        slice_chunk(2, 900),
        {"id": "pdlp", "fields": {"shape": 4}, "tags": [tag(1, "hh", 0, 150), tag(18, "h", 1)]},
        {"id": "octv", "fields": {"octaves": 1, "above or below": 1},
         "tags": [tag(1, "hh", 0, -20), tag(48, "h", 300)]},
        {"id": "tmpo", "fields": {"text": 0, "beat unit": [0, 1], "beats per minute": 0}}])
    made["chords"] = content([
        slice_chunk(2, 300), stem(up=True), note(4),
        {"id": "gtgr", "fields": {"frets": 5, "strings": 6, "text": 71},
         "tags": [tag(1, "hh", 0, -40)]},
        {"id": "chrd", "fields": {"text": 78}, "tags": [tag(1, "hh", 0, -60), tag(3, "4s", b"gtgr")]},
        slice_chunk(2, 600),
        {"id": "chrd", "fields": {"text": 78}, "tags": [tag(1, "hh", 0, -60), tag(3, "4s", b"tmsl")]},
        {"id": "chrd", "fields": {"text": 78}, "tags": [tag(1, "hh", 0, -60)]},
        {"id": "gtgr", "fields": {"frets": 40, "strings": 16, "text": 71},
         "tags": [tag(1, "hh", 100, -40)]},
        {"id": "tmpo", "fields": {"text": 85, "beat unit": [0, 1], "beats per minute": 0}},
        {"id": "tmpo", "fields": {"text": 97, "beat unit": [0, 1], "beats per minute": 0}}])
    made["symbols"] = content([
        slice_chunk(2, 300), stem(up=True), note(4),
        {"id": "dynm", "fields": {"code": 11}, "tags": [tag(1, "hh", 0, -30)]},
        {"id": "dynm", "fields": {"code": 20}, "tags": [tag(1, "hh", 0, 130)]},
        {"id": "rept", "fields": {"code": 3}, "tags": [tag(1, "hh", 0, -30)]},
        {"id": "rept", "fields": {"code": 1}, "tags": [tag(1, "hh", 10, -30)]},
        {"id": "tmpo", "fields": {"text": -1, "beat unit": [3, 8], "beats per minute": 60}},
        {"id": "tmpo", "fields": {"text": -1, "beat unit": [1, 4], "beats per minute": 96}},
        {"id": "tmpo", "fields": {"text": -1, "beat unit": [1, 4], "beats per minute": 250}}])


def cases():
    made = {}
    content_cases(made)
    made["frame"] = score()
    made["one_staff"] = score(pages=1, systems=1, staves=1)
    made["version_upper"] = score(version="6B")
    made["version_blank"] = score(version="6b ")
    made["version_6c"] = score(version="6c")
    made["version_long"] = score(version="6bcdefgh")
    made["version_6a"] = score(version="6a")
    made["centimetres_default"] = score(units=2, factor=0)
    made["points"] = score(units=3, factor=1)
    made["units_none"] = score(units=0, factor=0)
    made["units_bad"] = score(units=4)
    made["pandrell"] = score(info=[("ISFT", "TERVALA's PANDRELL 2.1"), ("INAM", "A title")])

    s = score()
    s["members"][0]["members"] = [m for m in s["members"][0]["members"] if m.get("list") != "prts"]
    made["no_parts_list"] = s
    s = score()
    s["members"][0]["members"][2]["members"] = []
    made["parts_list_empty"] = s
    s = score()
    s["members"][0]["members"] = [m for m in s["members"][0]["members"] if m.get("id") != "nnfo"]
    made["no_info"] = s
    s = score()
    s["members"].insert(1, {"id": "user", "raw": "00000000"})
    made["data_not_next"] = s
    s = score()
    s["members"][0] = {"list": "setq", "members": []}
    made["setup_not_first"] = s

    s = score()
    s["members"][1]["members"][0] = page(2, 2, page_tags=(48,))
    made["page_without_height"] = s

    # The second staff of the first system has no height: every staff is
    # laid out from its time-slices.
    s = score()
    s["members"][1]["members"][0]["members"][1]["members"][2]["members"][0] = staff_header(
        300, 500, number=1, keep=(1, 48))
    made["staff_without_height"] = s

    s = score(pages=1, systems=1, staves=1)
    s["members"][1]["members"][0]["members"][1]["members"][1]["members"][0] = staff_header(
        300, 300, number=0, keep=(1,))
    made["lone_synthesised_staff"] = s

    # Systems that reach past the page's bottom: a square page grows, a
    # portrait one is turned.
    s = score(pages=1)
    s["members"][1]["members"][0] = page(2, 2, width=1000, height=1000)
    made["square_page"] = s
    s = score(pages=1)
    s["members"][1]["members"][0] = page(2, 2, width=3300, height=800)
    made["short_page"] = s

    made["pages_65"] = score(pages=65, systems=1, staves=1)
    made["pages_64"] = score(pages=64, systems=1, staves=1)
    s = score(pages=1, systems=1, staves=1)
    s["members"][1]["members"][0]["members"] = [{"id": "pghd", "tags": [tag(48, "h", 2400), tag(17, "h", 3300)]}] + [
        system(300 + s_ * 10, 1) for s_ in range(37)]
    made["systems_37"] = s
    s = score(pages=1, systems=1, staves=1)
    s["members"][1]["members"][0]["members"] = [{"id": "pghd", "tags": [tag(48, "h", 2400), tag(17, "h", 3300)]}] + [
        system(300 + s_ * 10, 1) for s_ in range(300)]
    made["systems_300"] = s
    s = score(pages=1, systems=1, staves=37)
    made["staves_37"] = s
    s = score(pages=1, systems=1, staves=1)
    s["members"][1]["members"][0]["members"][1]["members"][1]["members"][0] = staff_header(
        300, 300, number=0, lines=4)
    made["four_lines"] = s
    s = score(pages=1, systems=1, staves=1)
    s["members"][1]["members"][0]["members"][1]["members"][1]["members"][0] = staff_header(
        300, 300, number=40, part=300)
    made["staff_number_40"] = s
    s = score(pages=1, systems=1, staves=1)
    s["members"][1]["members"][0]["members"][1]["members"][1]["members"][0] = staff_header(
        300, 300, number=0, width=1)
    made["staff_width_0"] = s
    # Laid out from slices that all stand at x 0: no width to lay out by.
    s = score(pages=1, systems=1, staves=2)
    members = s["members"][1]["members"][0]["members"][1]["members"][1]["members"]
    members[0] = staff_header(300, 300, number=0, keep=(1,))
    members[3] = slice_chunk(1, 0, 100)
    made["slices_at_zero"] = s
    s = score(pages=1, systems=1, staves=1)
    s["members"][0]["members"][3] = {"id": "stbl", "raw": "5069616e6f00506e6f2e0054696d6573"}
    made["strings_without_nul"] = s
    # A height tag that says 255 bytes, two of which are there: the staff's
    # header ends right after them.
    s = score(pages=1, systems=1, staves=1)
    s["members"][1]["members"][0]["members"][1]["members"][1]["members"][0] = {
        "id": "sthd", "raw": "0104012c012c300207081102ff00"}
    made["long_tag_at_end"] = s
    made["dpi_600"] = score(factor=600)
    made["parts_and_fonts"] = score(parts=2, transposition=-2,
                                    fonts=[(-240, 1), (-240, 1), (-240, 5), (-200, 2)])
    s = score(pages=1, systems=1, staves=4)
    staves = s["members"][1]["members"][0]["members"][1]["members"][1:]
    for k, height in enumerate((100, 104, 96, 110)):
        staves[k]["members"][0] = staff_header(300, 300 + 200 * k, height=height, number=k)
    made["staff_heights"] = s
    # A last staff of 96 shares the first staff's type of 100: stacked at
    # the type's height with its gap to the page's bottom, it ends below
    # the page, which grows to hold it.
    s = score(pages=1, systems=1, staves=2)
    staves = s["members"][1]["members"][0]["members"][1]["members"][1:]
    for k, height in enumerate((100, 96)):
        staves[k]["members"][0] = staff_header(300, 300 + 200 * k, height=height, number=k)
    made["short_last_staff"] = s

    # Barlines on the first staff of a one-system page: an event slice at
    # 400 with leading repeat dots, a thin and a thick stroke (19, a right
    # repeat); one at 800 with a single stroke under an ending "1.-3.";
    # one at 1200, a double thin line (10) under an ending "2.".
    s = score(pages=1, systems=1, staves=2)
    first = s["members"][1]["members"][0]["members"][1]["members"][1]
    first["members"] = [first["members"][0], slice_chunk(1, 0, 100), slice_chunk(2, 0),
        slice_chunk(2, 400), {"id": "rept", "fields": {"code": 10}},
        {"id": "barl", "fields": {"type": 1, "extends to": 1, "staves": 1}},
        {"id": "barl", "fields": {"type": 2, "extends to": 1, "staves": 1}},
        slice_chunk(2, 800), {"id": "altg", "fields": {"bracket shape": 1, "text": 62}},
        {"id": "barl", "fields": {"type": 1, "extends to": 2, "staves": 1}},
        slice_chunk(2, 1200), {"id": "altg", "fields": {"bracket shape": 3, "text": 68}},
        {"id": "barl", "fields": {"type": 1, "extends to": 1, "staves": 1}},
        {"id": "barl", "fields": {"type": 1, "extends to": 1, "staves": 1}}]
    made["barlines"] = s
    s = copy.deepcopy(s)
    first = s["members"][1]["members"][0]["members"][1]["members"][1]
    first["members"].insert(2, {"id": "tmsl", "fields": {"type": 2, "start time": [0, 1]}})
    made["slice_without_placement"] = s
    # Staves 1 and 2 in a Grand Staff group and a brace.
    s = score(pages=1, systems=1, staves=3)
    s["members"][1]["members"][0]["members"][1]["members"].insert(1, {"list": "grup", "members": [
        {"id": "stfg", "fields": {"grouping type": 2, "first staff": 1, "last staff": 2}},
        {"id": "stfg", "fields": {"grouping type": 3, "first staff": 1, "last staff": 2}}]})
    made["groups"] = s
    # A barline on the last staff that says it reaches into the next.
    s = score(pages=1, systems=1, staves=2)
    s["members"][1]["members"][0]["members"][1]["members"][2]["members"].insert(3, {
        "id": "barl", "fields": {"type": 1, "extends to": 2, "staves": 1}})
    made["barline_past_last_staff"] = s
    # Barlines to be centred: an event slice at x 0 right after the first
    # measure start marks the system; each barline stands at its measure
    # start, 800 and 1600, after the last event of the measure before (300,
    # 1000): the first is moved to (800 + 300) / 2 = 550, the last stays.
    s = score(pages=1, systems=1, staves=1)
    first = s["members"][1]["members"][0]["members"][1]["members"][1]
    stem = {"id": "stem", "tags": [tag(17, "h", 70), tag(22, "BBB", 0, 1, 0)]}
    barline = {"id": "barl", "fields": {"type": 1, "extends to": 1, "staves": 1}}
    first["members"] = [first["members"][0], slice_chunk(1, 0, 100), slice_chunk(2, 0),
        slice_chunk(2, 300), stem, slice_chunk(1, 800, 100), slice_chunk(2, 0), barline,
        slice_chunk(2, 200), stem, slice_chunk(1, 800, 100), slice_chunk(2, 0), barline]
    made["centred_barlines"] = s
    # A part chunk with no bytes at all.
    s = score(pages=1, systems=1, staves=1)
    s["members"][0]["members"][2]["members"].append({"id": "part", "raw": ""})
    made["empty_part"] = s
    return made


def full_score(pages):
    """Pages of 36 systems of 36 staves, each staff 20 units high."""
    def full_system(y):
        return {"list": "syst", "members": [{"id": "syhd"}] + [
            staff(300, y + k * 25, k, height=20) for k in range(36)]}
    return {"form": "NIFF", "width": 2, "members": [
        setup(), {"list": "data", "members": [
            {"list": "page", "members": [{"id": "pghd", "tags": [tag(48, "h", 2400),
                                                                 tag(17, "h", 32700)]}] + [
                full_system(100 + s * 36 * 25) for s in range(36)]}
            for _ in range(pages)]}]}


def write(name, spec, path):
    body = spec.get("form", "NIFF").encode("latin-1")
    body += b"".join(niff_tool.build(m, spec.get("width", 2)) for m in spec.get("members", []))
    data = niff_tool.chunk(b"RIFX", body)
    with open(path, "wb") as f:
        f.write(data)
    problems = niff_tool.Problems()
    root = niff_tool.frame(data, problems)
    if root is None or problems.items:
        raise SystemExit(f"{name}: {problems.items}")


def main(argv):
    if len(argv) == 4 and argv[1] == "--full":
        write("full", full_score(int(argv[2])), argv[3])
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, spec in cases().items():
        write(name, spec, os.path.join(argv[1], name + ".nif"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
