#!/usr/bin/env python3
"""Small known scores as tables, written out as LilyPond and ABC sources and
turned into MIDI files by lilypond and abc2midi; the tables are the truth
that the MIDI-to-notation conversion is measured against.

Usage: known_scores.py OUTDIR

For every case and tool it writes OUTDIR/CASE-TOOL.mid and prints
"case CASE TOOL PATH GRID STAVES"; then, per case, its measures as
"measure CASE INDEX NUMERATOR DENOMINATOR FIFTHS" and the truth lines
"note CASE STAFF VOICE MEASURE ONSET KEY VALUE DOTS TRIPLET TIE":
ONSET is the offset from the measure's start in whole notes ("n/d"), KEY
the MIDI key (-1 for a rest), VALUE the value code (2 whole, 3 half, 4
quarter ...), TRIPLET and TIE 0 or 1 (tied to the next note).
"""
import os
import subprocess
import sys
from fractions import Fraction as F

# A note: (staff, voice, measure, onset in quarters, pitch, value, dots,
# triplet, tie). pitch: "c4", "fis4", "bes3" (letter, "is"/"es" per
# alteration, octave with c4 the middle C) or "r" for a rest; value: 1
# whole, 2 half, 4 quarter, 8 eighth, 16 sixteenth.
# A case: measures as (numerator, denominator, fifths), the grid ("1/16"
# or "1/8T"), the tools that can write it, and the notes.
CASES = {
    "melody_c_rests": {
        "measures": [(4, 4, 0)] * 3, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "c4", 4, 0, 0, 0), (1, 1, 0, "1", "d4", 4, 0, 0, 0),
            (1, 1, 0, "2", "e4", 4, 0, 0, 0), (1, 1, 0, "3", "r", 4, 0, 0, 0),
            (1, 1, 1, "0", "f4", 2, 0, 0, 0), (1, 1, 1, "2", "r", 4, 0, 0, 0),
            (1, 1, 1, "3", "g4", 4, 0, 0, 0), (1, 1, 2, "0", "c5", 1, 0, 0, 0),
        ]},
    "g_major_two_staves_tie": {
        "measures": [(3, 4, 1)] * 3, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "g4", 4, 0, 0, 0), (1, 1, 0, "1", "a4", 4, 0, 0, 0),
            (1, 1, 0, "2", "b4", 4, 0, 0, 1), (1, 1, 1, "0", "b4", 4, 0, 0, 0),
            (1, 1, 1, "1", "c5", 4, 0, 0, 0), (1, 1, 1, "2", "d5", 4, 0, 0, 0),
            (1, 1, 2, "0", "g4", 2, 1, 0, 0),
            (2, 1, 0, "0", "g2", 2, 1, 0, 0), (2, 1, 1, "0", "d3", 2, 1, 0, 0),
            (2, 1, 2, "0", "g2", 2, 0, 0, 0), (2, 1, 2, "2", "r", 4, 0, 0, 0),
        ]},
    "f_major_six_eight_dotted": {
        "measures": [(6, 8, -1)] * 3, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "f4", 4, 1, 0, 0), (1, 1, 0, "3/2", "a4", 4, 1, 0, 0),
            (1, 1, 1, "0", "c5", 8, 0, 0, 0), (1, 1, 1, "1/2", "bes4", 8, 0, 0, 0),
            (1, 1, 1, "1", "a4", 8, 0, 0, 0), (1, 1, 1, "3/2", "g4", 4, 1, 0, 0),
            (1, 1, 2, "0", "f4", 2, 1, 0, 0),
        ]},
    "two_voices_one_staff": {
        "measures": [(4, 4, 0)] * 2, "grid": "1/16", "tools": ("ly",),
        "notes": [
            (1, 1, 0, "0", "e5", 2, 0, 0, 0), (1, 1, 0, "2", "f5", 2, 0, 0, 0),
            (1, 1, 1, "0", "g5", 1, 0, 0, 0),
            (1, 2, 0, "0", "c5", 4, 0, 0, 0), (1, 2, 0, "1", "b4", 4, 0, 0, 0),
            (1, 2, 0, "2", "a4", 4, 0, 0, 0), (1, 2, 0, "3", "g4", 4, 0, 0, 0),
            (1, 2, 1, "0", "e4", 2, 0, 0, 0), (1, 2, 1, "2", "d4", 2, 0, 0, 0),
        ]},
    "eighth_triplets": {
        "measures": [(4, 4, 0)] * 2, "grid": "1/8T", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "c4", 8, 0, 1, 0), (1, 1, 0, "1/3", "d4", 8, 0, 1, 0),
            (1, 1, 0, "2/3", "e4", 8, 0, 1, 0), (1, 1, 0, "1", "f4", 8, 0, 1, 0),
            (1, 1, 0, "4/3", "g4", 8, 0, 1, 0), (1, 1, 0, "5/3", "a4", 8, 0, 1, 0),
            (1, 1, 0, "2", "b4", 2, 0, 0, 0), (1, 1, 1, "0", "c5", 1, 0, 0, 0),
        ]},
    "e_flat_sixteenths_two_four": {
        "measures": [(2, 4, -3)] * 3, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "ees4", 16, 0, 0, 0), (1, 1, 0, "1/4", "f4", 16, 0, 0, 0),
            (1, 1, 0, "1/2", "g4", 16, 0, 0, 0), (1, 1, 0, "3/4", "aes4", 16, 0, 0, 0),
            (1, 1, 0, "1", "bes4", 8, 0, 0, 0), (1, 1, 0, "3/2", "c5", 8, 0, 0, 0),
            (1, 1, 1, "0", "bes4", 4, 0, 0, 0), (1, 1, 1, "1", "g4", 4, 0, 0, 0),
            (1, 1, 2, "0", "ees4", 2, 0, 0, 0),
        ]},
    "chords": {
        "measures": [(4, 4, 0)] * 2, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "c4", 4, 0, 0, 0), (1, 1, 0, "0", "e4", 4, 0, 0, 0),
            (1, 1, 0, "0", "g4", 4, 0, 0, 0), (1, 1, 0, "1", "d4", 4, 0, 0, 0),
            (1, 1, 0, "1", "f4", 4, 0, 0, 0), (1, 1, 0, "1", "a4", 4, 0, 0, 0),
            (1, 1, 0, "2", "e4", 2, 0, 0, 0), (1, 1, 0, "2", "g4", 2, 0, 0, 0),
            (1, 1, 0, "2", "c5", 2, 0, 0, 0), (1, 1, 1, "0", "f4", 1, 0, 0, 0),
            (1, 1, 1, "0", "a4", 1, 0, 0, 0), (1, 1, 1, "0", "c5", 1, 0, 0, 0),
        ]},
    "pickup_completed_by_last_measure": {
        "measures": [(1, 4, 0), (4, 4, 0), (3, 4, 0)], "grid": "1/16", "tools": ("ly", "abc"),
        "pickup": True,
        "notes": [
            (1, 1, 0, "0", "g4", 4, 0, 0, 0),
            (1, 1, 1, "0", "c5", 4, 0, 0, 0), (1, 1, 1, "1", "d5", 4, 0, 0, 0),
            (1, 1, 1, "2", "e5", 4, 0, 0, 0), (1, 1, 1, "3", "f5", 4, 0, 0, 0),
            (1, 1, 2, "0", "g5", 2, 1, 0, 0),
        ]},
    "key_and_time_change": {
        "measures": [(4, 4, 0), (3, 4, 1), (2, 4, 1)], "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "c4", 4, 0, 0, 0), (1, 1, 0, "1", "e4", 4, 0, 0, 0),
            (1, 1, 0, "2", "g4", 4, 0, 0, 0), (1, 1, 0, "3", "c5", 4, 0, 0, 0),
            (1, 1, 1, "0", "d5", 4, 0, 0, 0), (1, 1, 1, "1", "b4", 4, 0, 0, 0),
            (1, 1, 1, "2", "g4", 4, 0, 0, 0),
            (1, 1, 2, "0", "fis4", 4, 0, 0, 0), (1, 1, 2, "1", "g4", 4, 0, 0, 0),
        ]},
    # Accidentals against the key: a sharp held through its measure, the
    # natural the next measure needs none for, a flat the conversion may
    # spell as a sharp.
    "accidentals_in_c": {
        "measures": [(4, 4, 0)] * 2, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "c4", 4, 0, 0, 0), (1, 1, 0, "1", "fis4", 4, 0, 0, 0),
            (1, 1, 0, "2", "g4", 4, 0, 0, 0), (1, 1, 0, "3", "fis4", 4, 0, 0, 0),
            (1, 1, 1, "0", "f4", 4, 0, 0, 0), (1, 1, 1, "1", "bes4", 4, 0, 0, 0),
            (1, 1, 1, "2", "a4", 4, 0, 0, 0), (1, 1, 1, "3", "c5", 4, 0, 0, 0),
        ]},
    # A gap that no one value fills: a half rest and a sixteenth rest before
    # sixteenths, a quarter and a sixteenth rest before a sixteenth.
    "rest_leftovers": {
        "measures": [(4, 4, 0)] * 3, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "r", 2, 0, 0, 0), (1, 1, 0, "2", "r", 16, 0, 0, 0),
            (1, 1, 0, "9/4", "d4", 16, 0, 0, 0), (1, 1, 0, "5/2", "e4", 16, 0, 0, 0),
            (1, 1, 0, "11/4", "f4", 16, 0, 0, 0), (1, 1, 0, "3", "g4", 4, 0, 0, 0),
            (1, 1, 1, "0", "c4", 4, 0, 0, 0), (1, 1, 1, "1", "r", 4, 0, 0, 0),
            (1, 1, 1, "2", "r", 16, 0, 0, 0), (1, 1, 1, "9/4", "d4", 16, 0, 0, 0),
            (1, 1, 1, "5/2", "e4", 8, 0, 0, 0), (1, 1, 1, "3", "f4", 4, 0, 0, 0),
            (1, 1, 2, "0", "c5", 1, 0, 0, 0),
        ]},
    # Four staves, each its own track.
    "four_staves": {
        "measures": [(4, 4, 0)] * 2, "grid": "1/16", "tools": ("ly", "abc"),
        "clefs": {3: "bass", 4: "bass"},
        "notes": [
            (1, 1, 0, "0", "c5", 4, 0, 0, 0), (1, 1, 0, "1", "d5", 4, 0, 0, 0),
            (1, 1, 0, "2", "e5", 4, 0, 0, 0), (1, 1, 0, "3", "f5", 4, 0, 0, 0),
            (1, 1, 1, "0", "g5", 1, 0, 0, 0),
            (2, 1, 0, "0", "e4", 2, 0, 0, 0), (2, 1, 0, "2", "g4", 2, 0, 0, 0),
            (2, 1, 1, "0", "c5", 1, 0, 0, 0),
            (3, 1, 0, "0", "c3", 2, 0, 0, 0), (3, 1, 0, "2", "g3", 2, 0, 0, 0),
            (3, 1, 1, "0", "c3", 1, 0, 0, 0),
            (4, 1, 0, "0", "c2", 1, 0, 0, 0), (4, 1, 1, "0", "g2", 1, 0, 0, 0),
        ]},
    # A waltz in G over two systems: melody and bass, the F sharp the key's.
    "waltz_in_g": {
        "measures": [(3, 4, 1)] * 8, "grid": "1/16", "tools": ("ly", "abc"),
        "notes": [
            (1, 1, 0, "0", "g4", 2, 0, 0, 0), (1, 1, 0, "2", "b4", 4, 0, 0, 0),
            (1, 1, 1, "0", "d5", 2, 1, 0, 0),
            (1, 1, 2, "0", "c5", 4, 0, 0, 0), (1, 1, 2, "1", "b4", 4, 0, 0, 0),
            (1, 1, 2, "2", "a4", 4, 0, 0, 0),
            (1, 1, 3, "0", "g4", 2, 1, 0, 0),
            (1, 1, 4, "0", "a4", 4, 0, 0, 0), (1, 1, 4, "1", "b4", 4, 0, 0, 0),
            (1, 1, 4, "2", "c5", 4, 0, 0, 0),
            (1, 1, 5, "0", "d5", 2, 0, 0, 0), (1, 1, 5, "2", "b4", 4, 0, 0, 0),
            (1, 1, 6, "0", "a4", 4, 0, 0, 0), (1, 1, 6, "1", "fis4", 4, 0, 0, 0),
            (1, 1, 6, "2", "a4", 4, 0, 0, 0),
            (1, 1, 7, "0", "g4", 2, 1, 0, 0),
            (2, 1, 0, "0", "g2", 2, 1, 0, 0), (2, 1, 1, "0", "g2", 2, 1, 0, 0),
            (2, 1, 2, "0", "d3", 2, 1, 0, 0), (2, 1, 3, "0", "g2", 2, 1, 0, 0),
            (2, 1, 4, "0", "c3", 2, 1, 0, 0), (2, 1, 5, "0", "g2", 2, 1, 0, 0),
            (2, 1, 6, "0", "d3", 2, 1, 0, 0), (2, 1, 7, "0", "g2", 2, 1, 0, 0),
        ]},
}

# The value code of each note value (1 whole, 2 half, 4 quarter ...).
VALUE_CODES = {1: 2, 2: 3, 4: 4, 8: 5, 16: 6, 32: 7}
LETTERS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
KEYS_LY = {0: "c", 1: "g", 2: "d", -1: "f", -3: "ees"}
KEYS_ABC = {0: "C", 1: "G", 2: "D", -1: "F", -3: "Eb"}


def parse(pitch):
    """(letter, alteration, octave) of "fis4", "bes3", "ees4"."""
    letter, rest = pitch[0], pitch[1:]
    alteration = 0
    while rest.startswith("is"):
        alteration, rest = alteration + 1, rest[2:]
    while rest.startswith("es") or (letter in "ea" and rest.startswith("s")):
        if rest.startswith("es"):
            rest = rest[2:]
        else:
            rest = rest[1:]
        alteration -= 1
    return letter, alteration, int(rest)


def midi_key(pitch):
    if pitch == "r":
        return -1
    letter, alteration, octave = parse(pitch)
    return 12 * (octave + 1) + LETTERS[letter] + alteration


def voices_of(case):
    """{(staff, voice): {measure: [(onset, [notes])]}} with chords grouped."""
    out = {}
    for note in case["notes"]:
        staff, voice, measure, onset = note[0], note[1], note[2], F(note[3])
        slots = out.setdefault((staff, voice), {}).setdefault(measure, [])
        for slot in slots:
            if slot[0] == onset:
                slot[1].append(note)
                break
        else:
            slots.append((onset, [note]))
    for measures in out.values():
        for slots in measures.values():
            slots.sort(key=lambda s: s[0])
    return out


def ly_pitch(pitch):
    if pitch == "r":
        return "r"
    letter, alteration, octave = parse(pitch)
    name = letter + ("is" * alteration if alteration > 0 else "es" * -alteration)
    marks = octave - 3
    return name + ("'" * marks if marks > 0 else "," * -marks)


def clef_of(case, staff):
    """The clef a staff is written with: the case's, else bass for the
    second staff and treble for the others."""
    return case.get("clefs", {2: "bass"}).get(staff, "treble")


def ly_voice(case, measures):
    parts = []
    previous = None
    in_triplet = 0
    for m, (num, den, fifths) in enumerate(case["measures"]):
        if m == 0 and case.get("pickup"):
            parts.append("\\time %d/%d \\key %s \\major \\partial %d" %
                         (case["measures"][1][0], case["measures"][1][1], KEYS_LY[fifths], den // num))
        elif previous is None or (num, den) != previous[:2] and not (m == 1 and case.get("pickup")):
            parts.append("\\time %d/%d" % (num, den))
        if previous is None or fifths != previous[2]:
            if not (m == 0 and case.get("pickup")):
                parts.append("\\key %s \\major" % KEYS_LY[fifths])
        previous = (num, den, fifths)
        if m == len(case["measures"]) - 1 and case.get("pickup"):
            pass
        for onset, notes in measures.get(m, []):
            first = notes[0]
            value, dots, triplet, tie = first[5], first[6], first[7], first[8]
            text = ly_pitch(first[4]) if len(notes) == 1 else \
                "<" + " ".join(ly_pitch(n[4]) for n in notes) + ">"
            text += str(value) + "." * dots + ("~" if tie else "")
            if triplet and in_triplet == 0:
                text = "\\tuplet 3/2 { " + text
            if triplet:
                in_triplet += 1
                if in_triplet == 3:
                    text += " }"
                    in_triplet = 0
            parts.append(text)
        parts.append("|")
    return " ".join(parts)


def write_ly(name, case, path):
    staves = []
    voices = voices_of(case)
    for staff in sorted({s for s, _ in voices}):
        own = sorted(v for s, v in voices if s == staff)
        clef = clef_of(case, staff)
        if len(own) == 1:
            body = ly_voice(case, voices[(staff, own[0])])
        else:
            body = "<< { \\voiceOne %s } \\new Voice { \\voiceTwo %s } >>" % (
                ly_voice(case, voices[(staff, own[0])]), ly_voice(case, voices[(staff, own[1])]))
        staves.append("\\new Staff { \\clef %s %s }" % (clef, body))
    source = ("\\version \"2.24.0\"\n\\score {\n  << %s >>\n  \\midi { \\tempo 4 = 120 }\n}\n"
              % " ".join(staves))
    with open(path + ".ly", "w") as f:
        f.write(source)


def run_lilypond(paths):
    """Turns every written source into its MIDI file in one run of LilyPond:
    most of a run is its start-up, several seconds, paid once for all."""
    if not paths:
        return
    subprocess.run(["lilypond", "--loglevel=ERROR"] + [p + ".ly" for p in paths], check=True,
                   cwd=os.path.dirname(paths[0]))
    for path in paths:
        for ext in (".midi", ".mid"):
            if os.path.exists(path + ext):
                os.replace(path + ext, path + ".mid")
                break


def abc_pitch(pitch):
    if pitch == "r":
        return "z"
    letter, alteration, octave = parse(pitch)
    accidental = {1: "^", -1: "_", 0: "="}[alteration]
    if octave >= 5:
        return accidental + letter + "'" * (octave - 5)
    return accidental + letter.upper() + "," * (4 - octave)


def abc_voice(case, measures):
    parts = []
    previous = case["measures"][1] if case.get("pickup") else case["measures"][0]
    in_triplet = 0
    for m, (num, den, fifths) in enumerate(case["measures"]):
        if m > 0 and not (case.get("pickup") and m in (1, len(case["measures"]) - 1)):
            if (num, den) != previous[:2]:
                parts.append("[M:%d/%d]" % (num, den))
            if fifths != previous[2]:
                parts.append("[K:%s]" % KEYS_ABC[fifths])
            previous = (num, den, fifths)
        for onset, notes in measures.get(m, []):
            first = notes[0]
            value, dots, triplet, tie = first[5], first[6], first[7], first[8]
            units = F(16, value) * (F(3, 2) if dots == 1 else 1)
            length = "" if units == 1 else str(units.numerator) + (
                "" if units.denominator == 1 else "/%d" % units.denominator)
            text = abc_pitch(first[4]) if len(notes) == 1 else \
                "[" + "".join(abc_pitch(n[4]) for n in notes) + "]"
            text += length + ("-" if tie else "")
            if triplet and in_triplet == 0:
                text = "(3" + text
            if triplet:
                in_triplet = (in_triplet + 1) % 3
            parts.append(text)
        parts.append("|")
    return " ".join(parts)


def write_abc(name, case, path):
    voices = voices_of(case)
    first = case["measures"][1] if case.get("pickup") else case["measures"][0]
    lines = ["X:1", "T:" + name, "M:%d/%d" % first[:2], "L:1/16", "Q:1/4=120"]
    staves = sorted({s for s, _ in voices})
    for staff in staves:
        lines.append("V:%d clef=%s" % (staff, clef_of(case, staff)))
    lines.append("K:%s" % KEYS_ABC[first[2]])
    for staff in staves:
        lines.append("V:%d" % staff)
        lines.append(abc_voice(case, voices[(staff, 1)]))
    with open(path + ".abc", "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run(["abc2midi", path + ".abc", "-o", path + ".mid"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    outdir = sys.argv[1]
    lily = []
    for name, case in CASES.items():
        staves = len({n[0] for n in case["notes"]})
        for tool in case["tools"]:
            path = os.path.join(outdir, "%s-%s" % (name, tool))
            if tool == "ly":
                write_ly(name, case, path)
                lily.append(path)
            else:
                write_abc(name, case, path)
            print("case %s %s %s %s %d" % (name, tool, path + ".mid", case["grid"], staves))
    run_lilypond(lily)
    for name, case in CASES.items():
        for index, (num, den, fifths) in enumerate(case["measures"]):
            print("measure %s %d %d %d %d" % (name, index, num, den, fifths))
        for note in case["notes"]:
            staff, voice, measure, onset, pitch, value, dots, triplet, tie = note
            whole = F(onset) / 4
            code = VALUE_CODES[value]
            print("note %s %d %d %d %d/%d %d %d %d %d %d" %
                  (name, staff, voice, measure, whole.numerator, whole.denominator,
                   midi_key(pitch), code, dots, triplet, tie))


if __name__ == "__main__":
    main()
