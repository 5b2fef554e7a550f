#!/usr/bin/env python3
"""Fails when the recognition reads page state from anywhere but its page.

Every stage of the recognition of a page is passed the page it works on
(CRecognitionPage): its descriptor, recognition units, run sets, staff
table, barline buffers, work stores and column runs. This check reads the
sources under the folder it is given (src/recognition) and reports, as
file:line, every place that reads the page from process-wide state instead:

- the store's page values (g_PageImageSize, g_nResolution, g_nResUnit,
  g_nResSixth) and the old recognition names for them (g_PageDescriptor,
  RecDpi, RecUnit and RecSixth used as variables rather than as the page's
  accessors);
- a page singleton (CPageAnalysis, a static Current() call) or the
  process-wide column-run table (g_ColumnRunTable);
- a record of page state kept at namespace scope or in a static local.

Comments and string literals are not read. One file may name the store's
values: the driver's hand-over to the store (ALLOWED below).

Usage: recognition_page_globals.py SOURCE_FOLDER
"""
import re
import sys
from pathlib import Path

# The store keeps the resolution and 1-bit page size of the selected page in
# its own globals, which its record insertion reads as its interface; the
# driver hands the page's values over to it in this one file, and writes
# them only there.
ALLOWED = {
    "driver/store_handover.cpp": {"g_PageImageSize", "g_nResolution", "g_nResUnit", "g_nResSixth"},
}

NAMES = ["g_PageImageSize", "g_nResolution", "g_nResUnit", "g_nResSixth", "g_PageDescriptor",
         "g_ColumnRunTable", "CPageAnalysis"]
# The records of a page's state; one of them outside a page object is state
# that every page would share.
PAGE_RECORDS = ("CRecognitionPage|CLocalizer|PageDescriptor|CRunSet|PageStaffTable|StaffRecord|PageBarlines|"
                "BarlineBlock|StaffWorkStore|LongRunTable|LineSet|WorkBlock|ColumnRunTable")

PATTERNS = [(name, re.compile(r"\b" + name + r"\b")) for name in NAMES] + [
    # RecDpi, RecUnit and RecSixth name the page's accessors (page.RecUnit());
    # a bare name is a global.
    ("RecDpi/RecUnit/RecSixth", re.compile(r"(?<![\w.>])(?:RecDpi|RecUnit|RecSixth)\b(?!\s*\()")),
    ("a Current() singleton", re.compile(r"::\s*Current\s*\(")),
    ("page state at namespace scope",
     re.compile(r"^(?:static\s+|inline\s+|thread_local\s+)*(?:" + PAGE_RECORDS + r")\s*[*&]?\s*\w+\s*(?:\[[^\]]*\]\s*)?[;={]")),
    ("page state in a static local",
     re.compile(r"^\s+(?:static|thread_local)\s+(?:const\s+)?(?:" + PAGE_RECORDS + r")\b")),
]


def code_lines(text):
    """The lines of `text` with comments and string and character literals
    blanked out, so that a name in them is not read."""
    out = []
    line = []
    i = 0
    n = len(text)
    in_block = False
    while i < n:
        c = text[i]
        if in_block:
            if text.startswith("*/", i):
                in_block = False
                i += 2
                continue
            if c == "\n":
                out.append("".join(line))
                line = []
            i += 1
            continue
        if text.startswith("/*", i):
            in_block = True
            i += 2
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c in "\"'":
            quote = c
            line.append(" ")
            i += 1
            while i < n and text[i] != quote and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            i += 1
            line.append(" ")
            continue
        if c == "\n":
            out.append("".join(line))
            line = []
        else:
            line.append(c)
        i += 1
    out.append("".join(line))
    return out


def source_code_lines(root, skip=lambda relative: False):
    """Every line of code of the .h and .cpp files under `root` (as
    code_lines gives them), but of files whose path relative to `root`
    `skip` refuses: (path, line number, code, the line as written)."""
    for path in sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp")):
        if skip(path.relative_to(root).as_posix()):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        original = text.splitlines()
        for number, code in enumerate(code_lines(text), start=1):
            source = original[number - 1].strip() if number <= len(original) else ""
            yield path, number, code, source


def main():
    if len(sys.argv) != 2 or not Path(sys.argv[1]).is_dir():
        print(__doc__.strip().splitlines()[-1])
        return 2
    root = Path(sys.argv[1])
    files = sorted(p for p in root.rglob("*") if p.suffix in (".h", ".cpp"))
    found = 0
    for path in files:
        relative = path.relative_to(root).as_posix()
        allowed = ALLOWED.get(relative, set())
        text = path.read_text(encoding="utf-8", errors="replace")
        original = text.splitlines()
        for number, code in enumerate(code_lines(text), start=1):
            for what, pattern in PATTERNS:
                match = pattern.search(code)
                if match is None or match.group(0) in allowed:
                    continue
                found += 1
                source = original[number - 1].strip() if number <= len(original) else ""
                print("%s:%d: %s: %s" % (path, number, what, source))
    if found:
        print("%d place(s) under %s read page state that the page object should pass" % (found, root))
        return 1
    print("no page state read from globals in %d files under %s" % (len(files), root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
