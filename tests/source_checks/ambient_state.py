#!/usr/bin/env python3
"""Fails when code reaches more process-wide state than it did.

A run, a score, a document or a page is passed to the code that works on
it; what is looked up instead (the editor state, the current MIDI document,
the current score header, a hook read through a global) and every mutable
global variable is state that no caller sees. This check counts both under
the folder it is given (src) and holds each count to a ceiling: today's
count, which may only go down. A count above its ceiling fails with the
places that hold it; a count below fails too, asking for the ceiling to be
lowered to it, so that what was taken away does not come back unseen.

Counted, in code (comments and string literals are not read):
- calls of the process-wide lookups named in LOOKUPS, the definitions
  included;
- mutable global variables: definitions at namespace scope of a variable
  named g_..., not const, by folder (GLOBALS).

Usage: ambient_state.py SOURCE_FOLDER
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

from code_scan import source_code_lines

# Each process-wide lookup and how many calls the sources may hold. The
# lookups at 0 were taken away; they must not come back.
LOOKUPS = {
    "TheEditorState": 68,
    "GetCurrentMidiDoc": 51,
    "GetCurrentScoreHeader": 6,
    "TheConsoleResources": 9,
    "TheConsoleControls": 3,
    "TheScanFrame": 3,
    "CurrentNoteModifiers": 3,
    "MidiToVov": 0,
    "HasMidiToVov": 0,
    "TheConversionState": 0,
    "GetSignRecognizer": 0,
    "SetSignRecognizer": 0,
    "SetThinSymbolTest": 0,
    "SetKeyAccidentalCheck": 0,
}

# Mutable global variables by folder (the path under src up to its last
# folder); a folder not named may hold none.
GLOBALS = {
    "app": 20,
    "dialogs/ui": 2,
    "geometry": 2,
    "images": 5,
    "midi/console": 3,
    "midi/conversion": 5,
    "midi/notation": 1,
    "midi/playback": 6,
    "midi/sequence": 1,
    "platform": 3,
    "store": 11,
    "view/ui": 1,
}

LOOKUP_CALL = re.compile(r"\b(%s)\s*\(" % "|".join(LOOKUPS))
# A definition at namespace scope of a variable named g_...: a type and the
# name at the start of a line, then its initialiser, bounds or end; not
# const, not constexpr, not a declaration of one defined elsewhere.
GLOBAL_DEFINITION = re.compile(
    r"^(?:static\s+|inline\s+|thread_local\s+)*"
    r"(?!(?:const|constexpr|extern|return|using)\b)[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]"
    r"(g_\w+)\s*(?:=|\{|;|\[)")
CONST = re.compile(r"\b(const|constexpr)\b")


def main():
    if len(sys.argv) != 2 or not Path(sys.argv[1]).is_dir():
        print(__doc__.strip().splitlines()[-1])
        return 2
    root = Path(sys.argv[1])
    calls = defaultdict(list)
    globals_by_folder = defaultdict(list)
    for path, number, code, source in source_code_lines(root):
        place = "%s:%d: %s" % (path, number, source)
        for match in LOOKUP_CALL.finditer(code):
            calls[match.group(1)].append(place)
        definition = GLOBAL_DEFINITION.match(code)
        if definition and not CONST.search(code[:definition.start(1)]):
            folder = path.parent.relative_to(root).as_posix()
            globals_by_folder[folder].append(place)

    faults = 0
    for name, ceiling in LOOKUPS.items():
        faults += report("calls of %s()" % name, calls[name], ceiling)
    for folder in sorted(set(GLOBALS) | set(globals_by_folder)):
        faults += report("mutable globals in %s" % folder, globals_by_folder[folder],
                         GLOBALS.get(folder, 0))
    if faults:
        print("%d count(s) off their ceilings in %s (tests/source_checks/ambient_state.py)"
              % (faults, root))
        return 1
    print("process-wide lookups and mutable globals in %s within their ceilings" % root)
    return 0


def report(what, places, ceiling):
    """Prints a count that is off its ceiling; 1 when it is, else 0."""
    count = len(places)
    if count > ceiling:
        print("%d %s, more than the %d allowed: pass what is looked up instead" %
              (count, what, ceiling))
        for place in places:
            print("  " + place)
        return 1
    if count < ceiling:
        print("%d %s, fewer than the ceiling of %d: lower the ceiling to %d" %
              (count, what, ceiling, count))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
