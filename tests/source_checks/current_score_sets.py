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

from recognition_page_globals import source_code_lines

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
    found = 0
    read = set()
    allowed = lambda relative: relative.startswith(ALLOWED_FOLDERS) or relative in ALLOWED_FILES
    for path, number, code, source in source_code_lines(root, allowed):
        read.add(path)
        if RAW_SET.search(code) is None:
            continue
        found += 1
        print("%s:%d: %s" % (path, number, source))
    if found:
        print("%d raw SetCurrentScoreHeader call(s) under %s: use CCurrentScoreScope or "
              "CScoreCore::MakeCurrent" % (found, root))
        return 1
    print("no raw SetCurrentScoreHeader call in %d files under %s" % (len(read), root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
