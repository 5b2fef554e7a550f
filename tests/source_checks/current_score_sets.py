#!/usr/bin/env python3
"""Fails when code outside the store switches the current score by hand.

The store keeps one current score header, which its calls that reach the
MIDI binding or work on "the current score" read. Code that visits a score
for a while makes it current through CCurrentScoreScope, which puts the
previous one back; a score becomes the one the user works on only through
CScoreCore::MakeCurrent. This check reads the sources under the folder it
is given (src) and reports, as file:line, every other call of
SetCurrentScoreHeader, which would leave another score current behind it.

Comments and string literals are not read.

Usage: current_score_sets.py SOURCE_FOLDER
"""
import re
import sys
from pathlib import Path

from recognition_page_globals import code_lines

# The store owns the current header and its scope; the score object is the
# one place where working on a score makes it the user's current one.
ALLOWED_FOLDERS = ("store/",)
ALLOWED_FILES = {"vovdoc/score_core.cpp"}

RAW_SET = re.compile(r"\bSetCurrentScoreHeader\s*\(")


def main():
    if len(sys.argv) != 2 or not Path(sys.argv[1]).is_dir():
        print(__doc__.strip().splitlines()[-1])
        return 2
    root = Path(sys.argv[1])
    files = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp"))
    found = 0
    for path in files:
        relative = path.relative_to(root).as_posix()
        if relative.startswith(ALLOWED_FOLDERS) or relative in ALLOWED_FILES:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        original = text.splitlines()
        for number, code in enumerate(code_lines(text), start=1):
            if RAW_SET.search(code) is None:
                continue
            found += 1
            source = original[number - 1].strip() if number <= len(original) else ""
            print("%s:%d: %s" % (path, number, source))
    if found:
        print("%d raw SetCurrentScoreHeader call(s) under %s: use CCurrentScoreScope or "
              "CScoreCore::MakeCurrent" % (found, root))
        return 1
    print("no raw SetCurrentScoreHeader call in %d files under %s" % (len(files), root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
