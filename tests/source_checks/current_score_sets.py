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

from code_scan import run_line_check

# The store owns the current header and its scope; the score object is the
# one place where working on a score makes it the user's current one.
ALLOWED_FOLDERS = ("store/",)
ALLOWED_FILES = {"vovdoc/score_core.cpp"}

RAW_SET = re.compile(r"\bSetCurrentScoreHeader\s*\(")


def raw_sets(relative, code):
    return [""] if RAW_SET.search(code) else []


def main():
    allowed = lambda relative: relative.startswith(ALLOWED_FOLDERS) or relative in ALLOWED_FILES
    return run_line_check(__doc__, raw_sets, allowed,
                          "%d raw SetCurrentScoreHeader call(s) under %s: use CCurrentScoreScope or "
                          "CScoreCore::MakeCurrent",
                          "no raw SetCurrentScoreHeader call in %d files under %s")


if __name__ == "__main__":
    sys.exit(main())
