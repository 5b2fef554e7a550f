#!/usr/bin/env python3
"""Fails when code above the record layouts reads record bytes by offset.

A score record's byte layout lives in its header under src/store/records
(and the record header in src/store/vov_object.h); every other file reaches
a field through the record's typed view. This check reads the sources of
the folders listed in COVERED and reports, as file:line, each place that
addresses a record's bytes by a fixed offset:

- a byte pointer indexed by a fixed offset, alone or added to a position:
  `record[18]`, `stream[at + 4]`;
- a byte pointer moved by a fixed offset: `record + 18`, as handed to
  ReadNative, WriteNative or memcpy;
- a byte pointer handed with a fixed offset other than 0 to a function,
  a reader or writer of values: `ReadInt16(record, 20)`, `wordAt(record, 20)`
  (but not the value or length given to memset, memcpy, a raw write or
  read, an append or a walk).

A fixed offset is an integer literal, or a constant that the same file
defines as an integer literal (`constexpr int kBarType = 22;`): a layout
restated away from its record. Constants of the layout headers are not.

A byte pointer is a name the same file declares (as a variable, member or
parameter) with the type std::uint8_t*, unsigned char* or std::byte*, const
or not. Comments and string literals are not read.

Usage: record_offsets.py SOURCE_ROOT
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from code_scan import code_lines  # noqa: E402

# The folders above the record layouts that handle score records, relative
# to the source root.
COVERED = [
    "src/editops",
    "src/layout",
    "src/notation_tools",
    "src/selection",
    "src/store",
    "src/view",
    "src/vovdoc",
]

# Where the byte layout itself is written down: the record headers and the
# record header's own accessors.
LAYOUT_FILES = {
    "src/store/records",
    "src/store/vov_object.h",
    "src/store/vov_object_geometry.cpp",
    "src/store/native_bytes.h",
    "src/store/stave_block.h",
}

BYTE_TYPE = r"(?:std::)?(?:uint8_t|byte)|unsigned\s+char"
DECLARATION = re.compile(
    r"(?:" + BYTE_TYPE + r")\s*(?:const\s*)?\*\s*(?:const\s+)?(\w+)\s*(?=[,;=)\[{]|$)")
AUTO_DECLARATION = re.compile(
    r"\bauto\s*\*\s*(?:const\s+)?(\w+)\s*=\s*(?:reinterpret_cast|static_cast)\s*<\s*(?:const\s+)?(?:"
    + BYTE_TYPE + r")\s*\*\s*>")
LITERAL = r"(?:0[xX][0-9a-fA-F]+|\d+)[uU]?"
LOCAL_CONSTANT = re.compile(r"\bconstexpr\s+[\w:]+\s+(k[A-Z]\w*)\s*=\s*" + LITERAL + r"\s*;")


def is_layout_file(relative):
    return any(relative == entry or relative.startswith(entry + "/") for entry in LAYOUT_FILES)


def byte_pointer_names(lines):
    names = set()
    for line in lines:
        names.update(DECLARATION.findall(line))
        names.update(AUTO_DECLARATION.findall(line))
    return names


def offset_reads(lines):
    """(line number, text) of each place a byte pointer is addressed by a
    fixed offset."""
    names = byte_pointer_names(lines)
    if not names:
        return []
    constants = set()
    for line in lines:
        constants.update(LOCAL_CONSTANT.findall(line))
    offset = "(?:" + "|".join([LITERAL] + sorted(constants)) + ")"
    alternatives = "|".join(sorted(map(re.escape, names)))
    pattern = re.compile(
        r"(?<![\w.>])(?:" + alternatives + r")\s*(?:\[\s*(?:\w+\s*\+\s*)?" + offset
        + r"\s*\]|\+\s*" + offset + r"\b(?!\s*(?:[*/]|[<>]=?|[=!]=)))"
        + r"|\b(?!(?:std::)?mem(?:set|cpy|move|cmp)\b|ForEach|\w*Raw\b|append)\w+\s*\(\s*(?:" + alternatives
        + r")\s*,\s*(?!0\b)" + offset + r"\b")
    found = []
    for number, code in enumerate(lines, start=1):
        for match in pattern.finditer(code):
            found.append((number, match.group(0)))
    return found


def main():
    if len(sys.argv) != 2 or not Path(sys.argv[1]).is_dir():
        print(__doc__.strip().splitlines()[-1])
        return 2
    root = Path(sys.argv[1])
    failures = 0
    for folder in COVERED:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root).as_posix()
            if is_layout_file(relative):
                continue
            reads = offset_reads(code_lines(path.read_text(encoding="utf-8", errors="replace")))
            for number, text in reads:
                print("%s:%d: record offset: %s" % (relative, number, text))
                failures += 1
    if failures:
        print("%d place(s) read record bytes by offset instead of through a typed view" % failures)
        return 1
    print("no record offsets outside the record layouts in %s" % ", ".join(COVERED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
