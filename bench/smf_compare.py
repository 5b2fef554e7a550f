#!/usr/bin/env python3
"""Opening a MIDI file, whole process against whole process: the program's
reader (smf_load, which opens each file as the program does) against
midicsv, on the generated files of bench/smf_files.h (one million events in
a format 1 file; 60,000 events of 16 channels in one format 0 track).

Each program runs several times on each file, in a new process each time,
the two taking turns so that a change in the machine's load weighs on both;
the table gives the median wall time, and our peak resident size (whole,
and per event). The programs' output goes to /dev/null. The target: our
whole process faster than midicsv's on both files. Exits 1 when it is not.

    taskset -c 3 bench/smf_compare.py [--loader build/bench/bench/smf_load] [--runs 9]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES = [("million", "1,000,000 events, format 1"),
         ("channels", "60,000 events of 16 channels, format 0")]


def seconds_of(command):
    """Wall seconds of one run of `command`, its output thrown away."""
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def median_seconds(commands, runs):
    """The median wall seconds of each command, run in turns."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for command, spent in zip(commands, times):
            spent.append(seconds_of(command))
    return [statistics.median(spent) for spent in times]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_loader = os.path.join(here, "..", "build", "bench", "bench", "smf_load")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--loader", default=default_loader, help="the smf_load program")
    parser.add_argument("--runs", type=int, default=9, help="runs of each program on each file")
    args = parser.parse_args()
    if not os.access(args.loader, os.X_OK):
        sys.exit(f"{args.loader} is missing; build the release benchmarks (tools/bench)")
    if shutil.which("midicsv") is None:
        sys.exit("midicsv is missing; run tools/setup")

    faster = True
    with tempfile.TemporaryDirectory() as scratch:
        print(f"{'file':42} {'program':10} {'median s':>9} {'peak MB':>8} {'B/event':>8}")
        for kind, title in FILES:
            path = os.path.join(scratch, kind + ".mid")
            subprocess.run([args.loader, "--make", kind, path], check=True)
            ours, theirs = median_seconds([[args.loader, path], ["midicsv", path]], args.runs)
            # The loader prints: path, events, its peak resident kilobytes.
            line = subprocess.run([args.loader, path], stdout=subprocess.PIPE, check=True).stdout
            _, events, peak = line.split()
            print(f"{title:42} {'ours':10} {ours:9.3f} {int(peak) / 1024:8.1f} "
                  f"{int(peak) * 1024 / int(events):8.1f}")
            print(f"{title:42} {'midicsv':10} {theirs:9.3f}")
            print(f"{'':42} {'ratio':10} {theirs / ours:8.2f}x "
                  f"({'ours faster' if ours < theirs else 'midicsv faster'})")
            faster = faster and ours < theirs
    return 0 if faster else 1


if __name__ == "__main__":
    sys.exit(main())
