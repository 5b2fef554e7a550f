#!/usr/bin/env python3
"""Holds a second, independent reading of a page against its golden notes.

    second_reading.py PAGE...

second/PAGE.ly is a transcription of the same page made apart from the
first (later, from the image alone, in relative pitch where the first is
absolute). It is engraved as golden_notes.py engraves PAGE.ly, and every
measure whose events differ is printed, so that each disagreement can be
settled by looking at the page again. Only what the golden notes hold is
compared: attributes, pitches, values, dots, tuplets, grace, rests.
"""
import json
import os
import sys
import tempfile

import golden_notes


def measures(notes):
    """(system, staff, number) -> the measure's attributes and events."""
    out = {}
    for s, system in enumerate(notes["systems"], 1):
        for t, staff in enumerate(system["staves"], 1):
            for measure in staff["measures"]:
                # Doubt is the first reading's note about itself, not the page.
                body = {k: v for k, v in measure.items()
                        if k not in ("number", "events", "uncertain")}
                # Voice numbers and ties are how a reader groups and joins,
                # not what the page prints: they are compared apart.
                events = [{k: v for k, v in e.items() if k not in ("voice", "tie")}
                          for e in measure["events"]]
                events.sort(key=json.dumps)
                out[(s, t, measure["number"])] = (body, events)
    return out


def main(pages):
    differences = 0
    for page in pages:
        with open(os.path.join(golden_notes.HERE, page + ".golden.json")) as data:
            first = measures(json.load(data))
        with tempfile.TemporaryDirectory() as work:
            report = golden_notes.Report(golden_notes.run_lilypond(
                os.path.join(golden_notes.HERE, "second", page + ".ly"), work))
        second = measures(golden_notes.golden_notes(page, report))
        for key in sorted(set(first) | set(second)):
            a, b = first.get(key), second.get(key)
            if a == b:
                continue
            differences += 1
            print("%s system %d staff %d measure %d:" % ((page,) + key))
            if a is None or b is None:
                print("  only in the %s reading" % ("second" if a is None else "first"))
                continue
            if a[0] != b[0]:
                print("  first  %s\n  second %s" % (a[0], b[0]))
            for event in a[1]:
                if event not in b[1]:
                    print("  first only:  %s" % json.dumps(event))
            for event in b[1]:
                if event not in a[1]:
                    print("  second only: %s" % json.dumps(event))
        print("%s: %d measures compared" % (page, len(first)))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
