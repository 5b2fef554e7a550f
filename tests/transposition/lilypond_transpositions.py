#!/usr/bin/env python3
"""Melodies transposed by LilyPond, for the transposition engine's test.

For each row (source key, target key, direction) a melody written in the
source key is transposed from the source key's tonic to the target key's
tonic, placed above it for "up" and below it for "down", by LilyPond's
\\transpose; \\displayLilyMusic prints the result spelled as LilyPond
spells it (by the interval). Writes one line per row:

    source<TAB>target<TAB>direction<TAB>melody<TAB>transposed

the melodies in LilyPond's absolute note names.

Usage: lilypond_transpositions.py LILYPOND OUTPUT
"""

import os
import re
import subprocess
import sys
import tempfile

# Tonic of each key, -7..7, as a note name and a letter index (C = 0).
TONICS = {
    -7: "ces", -6: "ges", -5: "des", -4: "aes", -3: "ees", -2: "bes", -1: "f",
    0: "c", 1: "g", 2: "d", 3: "a", 4: "e", 5: "b", 6: "fis", 7: "cis",
}
LETTERS = "cdefgab"

# (source key, target key, direction, melody written in the source key).
ROWS = [
    (0, 2, 1, "c' dis' e' f' ges' a' bes' b' c''"),
    (0, 2, -1, "c' d' eis' fis' g' aes' b' c''"),
    (0, -3, 1, "c' cis' d' ees' e' f' fis' g' bes'"),
    (2, -1, -1, "d' e' fis' g' gis' a' b' c'' cis''"),
    (-2, 3, 1, "bes d' ees' f' fis' g' a' aes' bes'"),
    (4, -4, -1, "e' fis' gis' a' ais' b' cis'' dis'' d''"),
    (0, 1, -1, "c' d' e' f' fis' g' a' bes' b'"),
    (-5, 5, 1, "des' ees' f' ges' g' aes' bes' c'' ces''"),
    (3, -2, 1, "a cis' d' e' eis' fis' gis' g' a'"),
    (-1, 6, -1, "f' g' a' bes' b' c'' d'' e'' ees''"),
]


def octave_marks(n):
    return "'" * n if n > 0 else "," * -n


def target_tonic(source, target, direction):
    """The target tonic with octave marks, against the source tonic at c."""
    s = LETTERS.index(TONICS[source][0])
    t = LETTERS.index(TONICS[target][0])
    if direction > 0:
        octave = 0 if t > s else 1
    else:
        octave = 0 if t < s else -1
    return TONICS[target] + octave_marks(octave)


def lilypond_source(rows):
    lines = ['\\version "2.24.0"']
    for source, target, direction, melody in rows:
        lines.append("\\displayLilyMusic \\transpose %s %s { %s }"
                     % (TONICS[source], target_tonic(source, target, direction), melody))
    return "\n".join(lines) + "\n"


def main(argv):
    lilypond, output = argv[1], argv[2]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "rows.ly")
        with open(path, "w") as f:
            f.write(lilypond_source(ROWS))
        printed = subprocess.run([lilypond, "-dno-print-pages", "-s", path], cwd=folder,
                                 check=True, capture_output=True, text=True).stdout
    blocks = re.findall(r"\{([^}]*)\}", printed)
    if len(blocks) != len(ROWS):
        sys.exit("LilyPond printed %d melodies for %d rows" % (len(blocks), len(ROWS)))
    with open(output, "w") as f:
        for (source, target, direction, melody), block in zip(ROWS, blocks):
            notes = " ".join(re.sub(r"\d+$", "", n) for n in block.split())
            f.write("%d\t%d\t%d\t%s\t%s\n" % (source, target, direction, melody, notes))


if __name__ == "__main__":
    main(sys.argv)
