#!/usr/bin/env python3
"""Compares the score files the MIDI-to-notation conversion saved with the
known scores they were made from (known_scores.py). Each file is read by the
independent parser of the file format (make_vov_fixtures.py parse), and each
note is spelled as a reader of the page spells it: from the clef, the staff
position, the key signature and the accidentals met earlier in its measure.

Usage: compare_notation.py FOLDER

For every FOLDER/CASE-TOOL.vov of a known case it prints

  share CASE-TOOL RIGHT FULL SIGNS

RIGHT: per cent of the notes and rests right in staff, measure, pitch with
its spelling, value, dots and triplet; FULL: right in voice and tie as well;
SIGNS: per cent of the measures whose key and time signatures are right.
Each share is over the larger of the known and the read counts. After it,
"missing CASE-TOOL ..." and "extra CASE-TOOL ..." lines name the items that
differ (the first form). The last line, "total RIGHT KNOWN READ", sums the
first form's counts over every file compared.
"""
import sys
from collections import Counter
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent.parent / "vovdoc" / "vov"))

import known_scores  # noqa: E402
import make_vov_fixtures  # noqa: E402

# Diatonic steps (seven to an octave, C4 = 28) of each clef's bottom line:
# E4 on the treble staff, G2 on the bass staff.
BOTTOM_LINE = {1: 4 * 7 + 2, 2: 2 * 7 + 4}
# The staff position of the bottom line (half spaces).
BOTTOM_POSITION = 128
LETTERS = "cdefgab"
# The letters a key signature alters, in the order its accidentals are added.
SHARP_ORDER = "fcgdaeb"
FLAT_ORDER = "beadgcf"
# The key signature's kind byte for sharps (flats are 1).
KEY_SHARPS = 16
# A note's accidental byte (its high five bits): the alteration it writes.
ACCIDENTALS = {0x80: 1, 0xC0: 2, 0x20: -1, 0x30: -2, 0x08: 0}
# A stem's value code without the multi-measure flag; its dots.
VALUE_MASK = 0x7F
DOTS_MASK = 0x0F
VOICE_MASK = 0x3F
# A note's tie byte: the high nibble says a tie starts at it.
TIE_STARTS = 0xF0


def spelled(pitch):
    """(letter, alteration, octave) of a known pitch, None for a rest."""
    if pitch == "r":
        return None
    return known_scores.parse(pitch)


def known_items(case):
    """The known notes and rests: (staff, measure, spelling, value code, dots,
    triplet) with voice and tie after."""
    items = []
    for staff, voice, measure, _, pitch, value, dots, triplet, tie in case["notes"]:
        code = known_scores.VALUE_CODES[value]
        items.append(((staff, measure, spelled(pitch), code, dots, triplet), (voice, tie)))
    return items


def known_signs(case):
    """The key (fifths) and time signature of each measure."""
    return {m: (fifths, num, den) for m, (num, den, fifths) in enumerate(case["measures"])}


class StaffReader:
    """Reads one staff through the systems of a parsed score."""

    def __init__(self, staff):
        self.staff = staff
        self.items = []
        self.signs = {}
        self.measure = 0
        self.clef = 1
        self.key = {}
        self.fifths = 0
        self.time = None

    def read_system(self, objects):
        opening = True
        written = {}  # diatonic step -> alteration written in the measure
        chord = False  # within a chord that takes time (grace chords do not)
        stem = None
        for tag, fields in objects:
            if tag == "clef":
                self.clef = fields["clef"] & 0x7F
            elif tag == "kysg":
                sharps = fields["kind"] == KEY_SHARPS
                count = min(fields["count"], 7)
                order = SHARP_ORDER if sharps else FLAT_ORDER
                self.key = {letter: 1 if sharps else -1 for letter in order[:count]}
                self.fifths = count if sharps else -count
            elif tag == "tmsg":
                self.time = (fields["numerator"], fields["denominator"])
            elif tag == "barl":
                if not opening:
                    self.measure += 1
                opening = False
                written = {}
                chord, stem = False, None
            elif tag in ("vrte", "grcn"):
                chord, stem = tag == "vrte", None
            elif tag == "stem" and chord:
                stem = {"value": fields["value"] & VALUE_MASK, "dots": fields["dots"] & DOTS_MASK,
                        "voice": (fields["voice"] & VOICE_MASK) + 1, "measure": self.measure,
                        "triplet": 0, "heads": []}
                self.items.append(stem)
                self.signs.setdefault(self.measure, (self.fifths,) + (self.time or (0, 0)))
            elif tag in ("tupl", "tup~") and stem is not None:
                if (fields["actual"], fields["normal"]) == (3, 2):
                    stem["triplet"] = 1
            elif tag == "not~" and stem is not None:
                step = BOTTOM_LINE[self.clef] + fields["position"] - BOTTOM_POSITION
                letter = LETTERS[step % 7]
                accidental = fields["accidental"] & 0xF8
                if accidental in ACCIDENTALS:
                    alteration = written[step] = ACCIDENTALS[accidental]
                else:
                    alteration = written.get(step, self.key.get(letter, 0))
                stem["heads"].append(((letter, alteration, step // 7),
                                      1 if fields["ties"] & TIE_STARTS else 0))

    def results(self):
        out = []
        for stem in self.items:
            shape = (stem["value"], stem["dots"], stem["triplet"])
            if not stem["heads"]:
                out.append(((self.staff, stem["measure"], None) + shape, (stem["voice"], 0)))
            for spelling, tie in stem["heads"]:
                out.append(((self.staff, stem["measure"], spelling) + shape, (stem["voice"], tie)))
        return out


def read_score(path, staves):
    summary = make_vov_fixtures.parse(Path(path).read_bytes())
    # The converted part is the score's last.
    part = summary["parts"][-1]
    readers = {staff: StaffReader(staff) for staff in range(1, staves + 1)}
    for stave in part["staves"]:
        reader = readers.get(stave["stave"] + 1)
        if reader is not None:
            reader.read_system(stave["objects"])
    items, signs = [], {}
    for staff, reader in readers.items():
        items += reader.results()
        for measure, sign in reader.signs.items():
            signs[(staff, measure)] = sign
    return items, signs


def share(right, known, read):
    total = max(known, read)
    return 100 if total == 0 else 100 * right // total


def compare(case_id, case, path):
    staves = len({note[0] for note in case["notes"]})
    read, read_signs = read_score(path, staves)
    known = known_items(case)
    core_known = Counter(item for item, _ in known)
    core_read = Counter(item for item, _ in read)
    full_known = Counter(item + extra for item, extra in known)
    full_read = Counter(item + extra for item, extra in read)
    right = sum((core_known & core_read).values())
    full = sum((full_known & full_read).values())
    expected_signs = known_signs(case)
    measures = sorted(read_signs)
    signs_right = sum(1 for staff, m in measures if read_signs[(staff, m)] == expected_signs.get(m))
    print("share %s %d %d %d" % (case_id, share(right, len(known), len(read)),
                                 share(full, len(known), len(read)),
                                 share(signs_right, len(expected_signs) * staves, len(measures))))
    for item in sorted((core_known - core_read).elements(), key=repr):
        print("missing %s %r" % (case_id, item))
    for item in sorted((core_read - core_known).elements(), key=repr):
        print("extra %s %r" % (case_id, item))
    return right, len(known), len(read)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(argv[1])
    totals = [0, 0, 0]
    for name, case in known_scores.CASES.items():
        for tool in case["tools"]:
            path = folder / ("%s-%s.vov" % (name, tool))
            if path.exists():
                counts = compare("%s-%s" % (name, tool), case, path)
                totals = [a + b for a, b in zip(totals, counts)]
    print("total %d %d %d" % tuple(totals))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
