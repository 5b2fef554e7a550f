#!/usr/bin/env python3
"""The NIFF tool against files it writes itself: a sound file passes its
check and parses to the values put in; each fault it is asked to write is
named by the check."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "niff_tool.py")

# A file with every kind of node: lists, the length table, a part naming two
# strings, the string table "A", "" (odd size, so padded), an INFO text of
# odd length, and a staff with a note and an accidental of odd size whose
# tags are padded.
SOUND = {
    "form": "NIFF", "width": 2, "members": [
        {"list": "setp", "members": [
            {"clt": 2},
            {"id": "nnfo", "fields": {"version": "6a", "standard units": 1,
                                      "absolute units": 300, "midi clocks per quarter": -1}},
            {"list": "prts", "members": [
                {"id": "part", "fields": {"part id": 7, "name": 0, "abbreviation": 2,
                                          "staves": 1, "midi channel": -1}}]},
            {"strings": ["A", ""]},
            {"list": "INFO", "members": [{"info": "ICOP", "text": "abcd"}]},
        ]},
        {"list": "data", "members": [
            {"list": "page", "members": [
                {"id": "pghd", "tags": [{"id": 161, "hex": "0001ffff"}]},
                {"list": "syst", "members": [
                    {"id": "syhd"},
                    {"list": "staf", "members": [
                        {"id": "sthd", "tags": [{"id": 18, "hex": "0003"}]},
                        {"id": "note", "fields": {"shape": 4, "staff step": -2,
                                                  "duration": [1, 4]},
                         "tags": [{"id": 1, "hex": "0001fffe"}, {"id": 27, "hex": "01"}]},
                        {"id": "acdl", "fields": {"shape": 2},
                         "tags": [{"id": 1, "hex": "00010002"}]},
                    ]}]}]}]}]}

# Paths: setp is [0], its string table [0, 3]; data [1], its page [1, 0];
# the accidental [1, 0, 1, 1, 2].
FAULTS = [
    ("list size too large", {"fault": "size_too_large", "path": [1, 0], "by": 2},
     "runs past the end"),
    ("chunk size too large", {"fault": "size_too_large", "path": [1, 0, 1, 1, 2], "by": 2},
     "runs past the end"),
    ("odd list size", {"fault": "size_too_large", "path": [1, 0, 1, 1], "by": 1},
     "list size"),
    ("pad of the string table missing", {"fault": "pad_missing", "path": [0, 3]},
     "pad byte"),
    ("pad of the last chunk of a list missing", {"fault": "pad_missing", "path": [1, 0, 1, 1, 2]},
     "pad byte missing"),
    ("file cut short", {"fault": "cut_short", "bytes": 1}, "file length"),
    ("another form type", {"fault": "form_type", "type": "WAVE"}, "form type"),
]


def run(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)


class NiffToolTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def written(self, spec):
        spec_path = os.path.join(self.folder.name, "spec.json")
        out = os.path.join(self.folder.name, "out.nif")
        with open(spec_path, "w") as f:
            json.dump(spec, f)
        result = run("write", spec_path, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def test_sound_file_checks_and_parses_back(self):
        path = self.written(SOUND)
        result = run("check", path)
        self.assertEqual(result.returncode, 0, result.stdout)
        tree = json.loads(run("parse", path).stdout)
        self.assertEqual(tree["offset width"], 2)
        self.assertEqual(os.path.getsize(path), tree["size"] + 8)
        setup, data = tree["members"]
        part = setup["members"][2]["members"][0]
        self.assertEqual(part["fields"]["part id"], 7)
        self.assertEqual(part["fields"]["midi channel"], -1)
        self.assertEqual(setup["members"][3]["size"], 3)
        self.assertEqual([s["offset"] for s in setup["members"][3]["strings"]], [0, 2])
        self.assertEqual(setup["members"][4]["members"][0]["text"], "abcd")
        staff = data["members"][0]["members"][1]["members"][1]
        note = staff["members"][1]
        self.assertEqual(note["size"], 6 + 6 + 4)
        self.assertEqual(note["fields"], {"shape": 4, "staff step": -2, "duration": [1, 4]})
        self.assertEqual(note["tags"][0]["values"], [1, -2])
        self.assertEqual(note["tags"][1]["values"], [1])
        self.assertEqual(staff["members"][2]["size"], 7)

    def test_each_fault_is_named(self):
        for name, fault, words in FAULTS:
            with self.subTest(name):
                spec = dict(SOUND, faults=[fault])
                result = run("check", self.written(spec))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(words, result.stdout)

    def test_string_offset_that_starts_no_string(self):
        spec = json.loads(json.dumps(SOUND))
        spec["members"][0]["members"][2]["members"][0]["fields"]["name"] = 1
        result = run("check", self.written(spec))
        self.assertEqual(result.returncode, 1)
        self.assertIn("string offset 1", result.stdout)

    def test_length_table_other_than_the_known_two(self):
        spec = json.loads(json.dumps(SOUND))
        spec["members"][0]["members"][0] = {"id": "clt ", "raw": "6e6f746500000006"}
        result = run("check", self.written(spec))
        self.assertEqual(result.returncode, 1)
        self.assertIn("neither chunk length table", result.stdout)

    def test_tag_past_its_chunk(self):
        spec = json.loads(json.dumps(SOUND))
        # An accidental whose one tag claims 4 data bytes but has 2.
        spec["members"][1]["members"][0]["members"][1]["members"][1]["members"][2] = {
            "id": "acdl", "raw": "0201040002"}
        result = run("check", self.written(spec))
        self.assertEqual(result.returncode, 1)
        self.assertIn("runs past the chunk", result.stdout)

    def test_long_offsets_come_from_the_part_entry(self):
        spec = json.loads(json.dumps(SOUND))
        spec["width"] = 4
        spec["members"][0]["members"][0] = {"clt": 4}
        path = self.written(spec)
        self.assertEqual(run("check", path).returncode, 0)
        tree = json.loads(run("parse", path).stdout)
        self.assertEqual(tree["offset width"], 4)
        part = tree["members"][0]["members"][2]["members"][0]
        self.assertEqual(part["size"], 14)
        self.assertEqual(part["fields"]["abbreviation"], 2)

    def staff_of(self, spec):
        return spec["members"][1]["members"][0]["members"][1]["members"][1]["members"]

    def test_node_counts_of_multi_node_symbols(self):
        # A tie opened with two nodes: its closing chunk missing, then there.
        opening = {"id": "tie ", "tags": [{"id": 18, "hex": "0005"}, {"id": 28, "hex": "0002"}]}
        closing = {"id": "tie ", "tags": [{"id": 18, "hex": "0005"}]}
        for chunks, problem in (([opening], "has 1 chunks, its node count says 2"),
                                ([opening, closing], None),
                                ([opening, closing, closing], "has 3 chunks")):
            with self.subTest(len(chunks)):
                spec = json.loads(json.dumps(SOUND))
                self.staff_of(spec).extend(chunks)
                path = self.written(spec)
                self.assertEqual(run("check", path).returncode, 0, "only asked for")
                result = run("check", "--symbols", path)
                if problem is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(problem, result.stdout)

    def test_measure_starts_advance_by_the_measure_length(self):
        def measure(num, den):
            return {"id": "tmsl", "fields": {"type": 1, "start time": [num, den]}}
        time = {"id": "time", "fields": {"top": 3, "bottom": 4}}
        for starts, sound in (([(0, 1), (3, 4), (6, 4)], True), ([(0, 1), (1, 1)], False)):
            with self.subTest(starts):
                spec = json.loads(json.dumps(SOUND))
                self.staff_of(spec).extend([time] + [measure(*start) for start in starts])
                path = self.written(spec)
                self.assertEqual(run("check", path).returncode, 0, "only asked for")
                result = run("check", "--full-measures", path)
                self.assertEqual(result.returncode, 0 if sound else 1, result.stdout)


if __name__ == "__main__":
    unittest.main()
