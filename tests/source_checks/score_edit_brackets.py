#!/usr/bin/env python3
"""Fails when code opens or closes a score's undoable edit by hand.

A score's edit is opened by BeginEdit(kind) and closed by EndEdit(commit)
or RevertEdit(); an edit left open makes the score drop the next one, and
one closed on a score that is gone reads freed memory. Code therefore holds
the edit in a CUndoableEdit (store/score_host.h) for a scope, or in a
CGestureEdit (store/gesture_edit.h) for a gesture from its first event to
its last, which close it whatever happens. This check reads the sources
under the folder it is given (src) and reports, as file:line, every other
member call of BeginEdit, EndEdit or RevertEdit with at most one argument
(the in-place text editor's own BeginEdit takes four and is not a score's).

Comments and string literals are not read.

Usage: score_edit_brackets.py SOURCE_FOLDER
"""
import re
import sys

from code_scan import run_line_check

# The guard that brackets the edit, and the score object that implements it.
ALLOWED_FILES = {"store/score_host.h", "vovdoc/edit_score.h", "vovdoc/edit_score.cpp"}

RAW_CALL = re.compile(r"(?:\.|->)\s*(?:BeginEdit|EndEdit|RevertEdit)\s*\(")


def top_level_commas(code, start):
    """Commas at the call's own level from `start` (just past its opening
    parenthesis) to its closing one or the end of the line."""
    depth = 0
    commas = 0
    for ch in code[start:]:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif ch == "," and depth == 0:
            commas += 1
    return commas


def raw_edit_calls(relative, code):
    return ["" for call in RAW_CALL.finditer(code) if top_level_commas(code, call.end()) == 0]


def main():
    return run_line_check(__doc__, raw_edit_calls, ALLOWED_FILES.__contains__,
                          "%d raw score edit call(s) under %s: hold the edit in a CUndoableEdit or "
                          "CGestureEdit",
                          "no raw score edit call in %d files under %s")


if __name__ == "__main__":
    sys.exit(main())
