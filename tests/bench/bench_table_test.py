#!/usr/bin/env python3
"""tools/bench_table.py over the JSON output of real runs of the release
benchmarks (data/, pinned to one core of a loaded machine): the figure of
each run on its own clock, targets against other runs, the first
repetition, counters in seconds, a counter shown in place of the time, and
the faults --check reports."""

import copy
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# The script is read from the source tree, which keeps no compiled copies.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import bench_table  # noqa: E402


def document(program):
    with open(os.path.join(HERE, "data", program + ".json"), encoding="utf-8") as text:
        return json.load(text)


def rows(program, doc=None):
    doc = doc if doc is not None else document(program)
    runs = bench_table.runs_of(program, doc)
    return [row.cells()[1:] for row in bench_table.rows_of(program, runs)]


class TableRows(unittest.TestCase):
    # (program, what, figure, target, met) as the table writes them.
    CASES = [
        # On the wall clock (UseRealTime): the real time, not the few
        # milliseconds of processor time the waiting process spends.
        ("bench_scan_acquire", "scanimage reading an A4 page", "27.3 ms", "—", "—"),
        ("bench_scan_acquire", "an A4 page scanned through SANE", "56.0 ms",
         "≤ 1.2 × BM_ScanimageToNull (32.7 ms)", "MISSED"),
        # Processor time otherwise (15.5 ms on the wall clock).
        ("bench_scan_acquire", "a 10-page TIFF added to the page list", "13.7 ms", "≤ 200 ms",
         "met"),
        ("bench_controllers", "a page painted with its velocity images cached", "14.8 ms",
         "≤ BM_PaintBehindStaves/0 + 5 ms (12.1 ms)", "MISSED"),
        # Five repetitions of its own: their median, and the first alone.
        ("bench_score_passes", "Join Voices over 64 pages", "30.6 ms", "≤ 60 ms", "met"),
        ("bench_score_passes", "Join Voices over 64 pages (first time)", "54.7 ms", "≤ 60 ms",
         "met"),
        # A counter of seconds a note, in the target's unit.
        ("bench_note_entry", "1,000 notes deleted at their points (per_note)", "15.7 µs",
         "≤ 20 µs", "met"),
        # No target, shown by the counter it names, not the half second it
        # waits.
        ("bench_midi_input", "the steady clock's own floor (p99_us)", "41.0 ns", "—", "—"),
    ]

    def test_rows(self):
        for program, *expected in self.CASES:
            with self.subTest(program=program, what=expected[0]):
                self.assertIn(expected, rows(program))


class Check(unittest.TestCase):
    # (name, the label BM_ImgAcquireA4's runs are given, fault reported or
    # None)
    CASES = [
        ("as run", None, None),
        ("no phrase", "", "no phrase"),
        ("no bound", "a scan; target time 5 ms", "not a target"),
        ("no unit of time", "a scan; target time <= 5 bytes", "not a unit of time"),
        ("unread limit", "a scan; target time <= five ms", "not a limit"),
        ("counter the run lacks", "a scan; target pages <= 1 pages", "no counter 'pages'"),
        ("shown counter the run lacks", "a scan; figure pages pages", "no counter 'pages'"),
        ("run that did not run", "a scan; target time <= 2 x BM_Missing", "no run 'BM_Missing'"),
    ]

    def test_faults(self):
        for name, label, fault in self.CASES:
            with self.subTest(name):
                doc = copy.deepcopy(document("bench_scan_acquire"))
                for result in doc["benchmarks"]:
                    if label is not None and result["run_name"].startswith("BM_ImgAcquireA4"):
                        result["label"] = label
                faults = bench_table.check(bench_table.runs_of("bench_scan_acquire", doc))
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(fault, faults[0])


if __name__ == "__main__":
    unittest.main()
