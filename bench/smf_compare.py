#!/usr/bin/env python3
"""Opening a MIDI file, whole process against whole process: the program's
reader (smf_load, which opens each file as the program does) against
midicsv, on the generated files of bench/smf_files.h (one million events in
a format 1 file; 60,003 events spanning 20,000 bars; 60,000 events of 16
channels in one format 0 track).

The two programs run in pairs, a new process each time, taking turns, so
that a change in the machine's load weighs on both; the table gives the
median wall time of each, the ratio of the medians (ours / midicsv) and our
peak resident size (whole, and per event). The programs' output goes to
/dev/null. The targets: our whole process at most 0.7 times midicsv's on
the two large files (one million events, 20,000 bars), and at most 48 bytes
of peak memory an event on the million-event file. Exits 1 when a target
fails. The load average is printed with the figures: on a busy machine pin
the run to one core.

    taskset -c 3 bench/smf_compare.py [--loader build/bench/bench/smf_load] [--pairs 9]
        [--before OLD_SMF_LOAD] [--json PATH]

--before runs an earlier build of smf_load in the same turns, for a
before/after figure on the same load. --json also writes the figures and
their targets to PATH, for tools/bench_table.py.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# (kind, title, ratio target or None)
FILES = [("million", "1,000,000 events, format 1", 0.7),
         ("bars", "60,003 events over 20,000 bars, format 0", 0.7),
         ("channels", "60,000 events of 16 channels, format 0", None)]
PEAK_TARGET = 48.0  # bytes of peak memory an event, million-event file


def seconds_of(command):
    """Wall seconds of one run of `command`, its output thrown away."""
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def paired_medians(commands, pairs):
    """The median wall seconds of each command, run in turns: each round
    runs every command once, the order alternating between rounds."""
    times = [[] for _ in commands]
    for round_ in range(pairs):
        order = list(range(len(commands)))
        if round_ % 2:
            order.reverse()
        for i in order:
            times[i].append(seconds_of(commands[i]))
    return [statistics.median(spent) for spent in times]


def peak_of(loader, path):
    """The events and peak resident kilobytes that the loader reports."""
    line = subprocess.run([loader, path], stdout=subprocess.PIPE, check=True).stdout
    _, events, peak = line.split()
    return int(events), int(peak)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_loader = os.path.join(here, "..", "build", "bench", "bench", "smf_load")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--loader", default=default_loader, help="the smf_load program")
    parser.add_argument("--pairs", type=int, default=9, help="rounds of runs on each file")
    parser.add_argument("--before", help="an earlier smf_load, measured in the same turns")
    parser.add_argument("--json", help="a file to write the figures and targets to")
    args = parser.parse_args()
    loaders = [("ours", args.loader)] + ([("before", args.before)] if args.before else [])
    for _, loader in loaders:
        if not os.access(loader, os.X_OK):
            sys.exit(f"{loader} is missing; build the release benchmarks (tools/bench)")
    if shutil.which("midicsv") is None:
        sys.exit("midicsv is missing; run tools/setup")
    if args.pairs < 1:
        sys.exit("--pairs must be at least 1")

    met = True
    figures = []
    print(f"load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}, "
          f"{args.pairs} rounds, CPUs {sorted(os.sched_getaffinity(0))}")
    with tempfile.TemporaryDirectory() as scratch:
        print(f"{'file':42} {'program':8} {'median s':>9} {'peak MB':>8} {'B/event':>8}")
        for kind, title, target in FILES:
            path = os.path.join(scratch, kind + ".mid")
            subprocess.run([args.loader, "--make", kind, path], check=True)
            commands = [[loader, path] for _, loader in loaders] + [["midicsv", path]]
            medians = paired_medians(commands, args.pairs)
            theirs = medians[-1]
            ours_per_event = 0.0
            for (name, loader), median in zip(loaders, medians):
                events, peak = peak_of(loader, path)
                per_event = peak * 1024 / events
                print(f"{title:42} {name:8} {median:9.3f} {peak / 1024:8.1f} {per_event:8.1f}")
                if name == "ours":
                    ours_per_event = per_event
                if name == "ours" and kind == "million" and per_event > PEAK_TARGET:
                    met = False
            print(f"{title:42} {'midicsv':8} {theirs:9.3f}")
            ratio = medians[0] / theirs
            verdict = "" if target is None else (
                f" target <= {target:.2f}: {'met' if ratio <= target else 'MISSED'}")
            print(f"{'':42} {'ratio':8} {ratio:9.2f}  ours / midicsv{verdict}")
            if args.before:
                print(f"{'':42} {'before':8} {medians[1] / theirs:9.2f}  before / midicsv")
            if target is not None and ratio > target:
                met = False
            figures.append({"kind": kind, "title": title, "ours_s": medians[0],
                            "midicsv_s": theirs, "ratio": ratio, "ratio_target": target,
                            "peak_bytes_per_event": ours_per_event,
                            "peak_target": PEAK_TARGET if kind == "million" else None})
    print(f"peak memory target: at most {PEAK_TARGET:.0f} bytes an event (million events)")
    print(f"load average {' '.join(f'{x:.2f}' for x in os.getloadavg())} at the end")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump({"pairs": args.pairs, "files": figures}, out, indent=1)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
