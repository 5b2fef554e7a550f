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

from code_scan import run_line_check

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


def page_state_reads(relative, code):
    allowed = ALLOWED.get(relative, set())
    for what, pattern in PATTERNS:
        match = pattern.search(code)
        if match is not None and match.group(0) not in allowed:
            yield what


def main():
    return run_line_check(__doc__, page_state_reads, lambda relative: False,
                          "%d place(s) under %s read page state that the page object should pass",
                          "no page state read from globals in %d files under %s")


if __name__ == "__main__":
    sys.exit(main())
