#!/usr/bin/env python3
"""Prints "tests: P passed, F failed, S skipped" for a CTest run.

Arguments: the CTest log and the folder of GoogleTest JSON reports. A CTest
test that ran GoogleTest suites (named by them, joined with "+") counts
their cases; one that failed with no failed case reported (it crashed)
counts as one more failure; any other CTest test counts once.
"""
import json
import re
import sys
from pathlib import Path


def suite_results(reports):
    results = {}
    for report in Path(reports).glob("*.json"):
        try:
            data = json.loads(report.read_text())
        except (OSError, ValueError):
            continue
        for suite in data.get("testsuites", []):
            counts = results.setdefault(suite["name"], [0, 0, 0])
            for case in suite.get("testsuite", []):
                if case.get("failures"):
                    counts[1] += 1
                elif case.get("result") == "SKIPPED" or case.get("status") == "NOTRUN":
                    counts[2] += 1
                else:
                    counts[0] += 1
    return results


def main(log, reports):
    results = suite_results(reports)
    passed = failed = skipped = 0
    line = re.compile(r"Test\s+#\d+: (\S+) \.*\s*(\*\*\*)?(\w+)")
    for text in Path(log).read_text(errors="replace").splitlines():
        match = line.search(text)
        if not match:
            continue
        name, outcome = match.group(1), match.group(3)
        suites = [suite for suite in name.split("+") if suite in results]
        if suites:
            counts = [sum(results[suite][i] for suite in suites) for i in range(3)]
            passed += counts[0]
            failed += counts[1]
            skipped += counts[2]
            if outcome != "Passed" and counts[1] == 0:
                failed += 1
        elif outcome == "Passed":
            passed += 1
        elif outcome in ("Skipped", "Disabled", "Not"):
            skipped += 1
        else:
            failed += 1
    print("tests: %d passed, %d failed, %d skipped" % (passed, failed, skipped))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
