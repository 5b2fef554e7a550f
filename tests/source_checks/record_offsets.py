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
  ReadNative, WriteNative or memcpy.

A fixed offset is an integer literal, or a constant that the same file
defines as an integer literal (`constexpr int kBarType = 22;`): a layout
restated away from its record. Constants of the layout headers are not.

A byte pointer is a name the same file declares (as a variable, member or
parameter) with the type std::uint8_t*, unsigned char* or std::byte*, const
or not. Comments and string literals are not read.

Files listed in PENDING still read offsets and are being moved to the views;
the list only shrinks. A listed file that no longer reads any offset is
reported too, so that it leaves the list.

Usage: record_offsets.py SOURCE_ROOT
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from recognition_page_globals import code_lines  # noqa: E402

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
}

# Files still reading offsets, to be moved to the typed views.
PENDING = {
    "src/editops/beam_stems.cpp",
    "src/editops/chord_join.cpp",
    "src/editops/chord_lookup.cpp",
    "src/editops/chord_stepping.cpp",
    "src/editops/cross_staff_counts.cpp",
    "src/editops/grace_notes.cpp",
    "src/editops/head_placement.cpp",
    "src/editops/key_signatures.cpp",
    "src/editops/measure_numbers.cpp",
    "src/editops/note_changes.cpp",
    "src/editops/note_deletion.cpp",
    "src/editops/note_insertion.cpp",
    "src/editops/note_marks.cpp",
    "src/editops/object_links.cpp",
    "src/editops/record_deletion.cpp",
    "src/editops/score_clipboard_copy.cpp",
    "src/editops/score_clipboard_walker.cpp",
    "src/editops/selected_stave.h",
    "src/editops/selection_marks.cpp",
    "src/editops/signature_places.h",
    "src/editops/signature_unify.cpp",
    "src/editops/signature_zone.cpp",
    "src/editops/span_markings.cpp",
    "src/editops/stave_remap.cpp",
    "src/editops/stave_signatures.cpp",
    "src/editops/stave_symbols.cpp",
    "src/editops/stem_group_records.cpp",
    "src/editops/stem_heads.h",
    "src/editops/stem_insert_pos.cpp",
    "src/editops/stream_records.h",
    "src/editops/tie_pairs.cpp",
    "src/editops/tie_relayout.cpp",
    "src/editops/tie_states.cpp",
    "src/editops/vertical_scaling.cpp",
    "src/layout/barline_placement.cpp",
    "src/layout/beam_group_layout.cpp",
    "src/layout/beam_lines.cpp",
    "src/layout/ending_tool.cpp",
    "src/layout/note_column_layout.cpp",
    "src/layout/record_locators.cpp",
    "src/layout/row_kinds.h",
    "src/layout/row_order.cpp",
    "src/layout/selected_staves.h",
    "src/layout/selection_stems.cpp",
    "src/layout/slur_layout.cpp",
    "src/layout/span_limits.cpp",
    "src/layout/span_marks.cpp",
    "src/layout/stave_records.cpp",
    "src/layout/stave_records.h",
    "src/layout/symbol_hiding.cpp",
    "src/layout/symbol_placement.cpp",
    "src/layout/tie_layout.cpp",
    "src/layout/tie_notes.cpp",
    "src/layout/tuplet_layout.cpp",
    "src/notation_tools/drag_tracker.cpp",
    "src/notation_tools/metronome_tool.cpp",
    "src/notation_tools/span_marking_tools.cpp",
    "src/notation_tools/staff_sign_tools.cpp",
    "src/notation_tools/tie_tool.cpp",
    "src/notation_tools/tool_pickup.cpp",
    "src/notation_tools/tuplet_tool.cpp",
    "src/selection/chord_move.cpp",
    "src/selection/chord_settling.cpp",
    "src/selection/drag_limits.cpp",
    "src/selection/glissando_scope.cpp",
    "src/selection/hit_test.cpp",
    "src/selection/rect_selection.cpp",
    "src/selection/selection_marks_clear.cpp",
    "src/selection/selection_walk.h",
    "src/selection/shape_drag.cpp",
    "src/selection/shape_hit_test.cpp",
    "src/selection/stem_click.cpp",
    "src/store/arpeggios.cpp",
    "src/store/beam_groups.cpp",
    "src/store/chord_cursor.cpp",
    "src/store/chord_group.cpp",
    "src/store/chord_layout.cpp",
    "src/store/glissando.cpp",
    "src/store/group_records.h",
    "src/store/line_symbol_group.cpp",
    "src/store/note_heads.cpp",
    "src/store/note_hit_test.cpp",
    "src/store/obj_cursor.cpp",
    "src/store/object_stream.cpp",
    "src/store/pedal_group.cpp",
    "src/store/span_group.cpp",
    "src/store/stave_block.h",
    "src/store/stave_record_edit.cpp",
    "src/store/stave_scans.cpp",
    "src/store/stave_walk.cpp",
    "src/store/stem_cursor.cpp",
    "src/store/stem_groups.cpp",
    "src/store/stem_layout.cpp",
    "src/store/stem_walks.cpp",
    "src/store/symbol_group.cpp",
    "src/store/tagged_cursors.cpp",
    "src/store/text_table.cpp",
    "src/store/tree_insert.cpp",
    "src/view/articulation_drawing.cpp",
    "src/view/barline_drawing.cpp",
    "src/view/beam_drawing.cpp",
    "src/view/chord_drawing.cpp",
    "src/view/line_symbol_drawing.cpp",
    "src/view/lyric_drawing.cpp",
    "src/view/measure_target.cpp",
    "src/view/object_colours.cpp",
    "src/view/sign_drawing.cpp",
    "src/view/signature_alignment.cpp",
    "src/view/slur_drawing.cpp",
    "src/view/staff_dispatch.cpp",
    "src/view/text_measure.cpp",
    "src/view/time_signature_drawing.cpp",
    "src/view/tuplet_drawing.cpp",
    "src/view/voicing_drawing.cpp",
    "src/vovdoc/commands/score_wide_commands.cpp",
    "src/vovdoc/vov_file.cpp",
    "src/vovdoc/vov_old_lyrics.cpp",
    "src/vovdoc/vov_reader.cpp",
    "src/vovdoc/vov_writer.cpp",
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
        + r"\s*\]|\+\s*" + offset + r"\b(?!\s*[*/]))")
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
    pending_count = 0
    pending_seen = set()
    for folder in COVERED:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root).as_posix()
            if is_layout_file(relative):
                continue
            reads = offset_reads(code_lines(path.read_text(encoding="utf-8", errors="replace")))
            if relative in PENDING:
                pending_seen.add(relative)
                pending_count += len(reads)
                if not reads:
                    print("%s: reads no record offset any more; take it off the pending list" % relative)
                    failures += 1
                continue
            for number, text in reads:
                print("%s:%d: record offset: %s" % (relative, number, text))
                failures += 1
    for relative in sorted(PENDING - pending_seen):
        print("%s: on the pending list but not found" % relative)
        failures += 1
    print("%d record offset(s) in %d file(s) still pending" % (pending_count, len(PENDING)))
    if failures:
        print("%d place(s) read record bytes by offset instead of through a typed view" % failures)
        return 1
    print("no record offsets outside the record layouts in %s" % ", ".join(COVERED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
