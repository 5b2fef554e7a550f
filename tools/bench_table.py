#!/usr/bin/env python3
"""The benchmarks of a release build in one table: every benchmark program
(build/bench/bench/bench_*, as tools/bench builds them) run pinned to one
core, and bench/smf_compare.py's whole-process comparison, printed as one
Markdown table of benchmark, what it measures, figure, target and whether
the target is met, under a line that states the machine and its load.

    tools/bench_table.py --core 7 [--filter REGEX] [--repetitions 3] > table.md

Each run states what it measures and its targets in its label
(bench/bench_target.h); the figure is the median of the repetitions. A
program that keeps its own protocol (its own repetitions, rounds of fresh
processes, or the runs a figure needs) is run as that protocol says
(PROTOCOLS below).

    tools/bench_table.py --check PROGRAM [ARGUMENTS...]

runs one benchmark program once (the test build's quick pass) and fails when
a run states no phrase, a target cannot be read, names a counter the run
lacks or another run that did not run.
"""

import argparse
import datetime
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BUILD = os.path.join(ROOT, "build", "bench")

# Seconds in one of each time unit a run or a target may name.
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# How the table writes a unit.
UNIT_TEXT = {"us": "µs", "x": "×"}
# Parts of a run's name that say how it was run, not what it is.
RUN_OPTION = re.compile(r"^(iterations|repeats|min_time|min_warmup_time|threads):.*$"
                        r"|^(real_time|manual_time|process_time)$")
# "target <figure> <bound> <limit>", one clause of a label.
TARGET_CLAUSE = re.compile(r"^target (?P<figure>.+?) (?P<bound><=|>=) (?P<limit>.+)$")
# "figure <counter> <unit>": the counter a run without a target is shown by.
FIGURE_CLAUSE = re.compile(r"^figure (?P<counter>\S+) (?P<unit>\S+)$")
# The limits a clause can give: a value and unit, a multiple of another
# run's figure, or another run's figure and a margin.
LIMIT_VALUE = re.compile(r"^(?P<value>[-+0-9.e]+) (?P<unit>\S+)$")
LIMIT_TIMES = re.compile(r"^(?P<factor>[-+0-9.e]+) x (?P<other>\S+)$")
LIMIT_ABOVE = re.compile(r"^(?P<other>\S+) \+ (?P<value>[-+0-9.e]+) (?P<unit>\S+)$")

# Programs that keep their own protocol: for each invocation, the pattern
# of the benchmarks it runs (None: all; a leading "-": all but those) and
# its repetitions (None: the table's; 0: the program's own).
PROTOCOLS = {
    # Its repetitions are its own (five starts and their median).
    "bench_startup": [(None, 0)],
    # Nine rounds of fresh processes in turns form one figure; the two
    # pages are the test build's.
    "bench_score_open": [("/256/", 1)],
    # One open of a 166 MB file; the two pages are the test build's.
    "bench_full_score_open": [("-/2/", 1)],
    # The first join is the first of its process: it runs alone.
    "bench_score_passes": [("BM_JoinVoices", 0), ("-BM_JoinVoices", None)],
    # Each run plays for seconds on the real clock: one run each.
    "bench_timer_dispatch": [(None, 1)],
}

# The whole process against midicsv (bench/smf_compare.py): file, phrase.
SMF_COMPARE = "smf_compare.py"
SMF_FILES = {
    "million": "whole process against midicsv, 1,000,000 events",
    "bars": "whole process against midicsv, 20,000 bars",
    "channels": "whole process against midicsv, 16 channels",
}


class TableError(Exception):
    """A run or label the table cannot read."""


def base_name(name):
    """A run's name without the parts that say how it ran."""
    parts = name.split("/")
    return "/".join([parts[0]] + [p for p in parts[1:] if not RUN_OPTION.match(p)])


def uses_real_time(name):
    """Whether a run's time is the wall clock or its own (else processor time)."""
    return any(p in ("real_time", "manual_time") for p in name.split("/")[1:])


def parse_label(label):
    """The phrase, the (figure, bound, limit) targets and the (counter,
    unit) shown in place of the time (or None) of a run's label."""
    clauses = label.split("; ")
    targets = []
    shown = None
    for clause in clauses[1:]:
        match = TARGET_CLAUSE.match(clause)
        figure = FIGURE_CLAUSE.match(clause)
        if match:
            targets.append((match["figure"], match["bound"], match["limit"]))
        elif figure and shown is None:
            shown = (figure["counter"], figure["unit"])
        else:
            raise TableError(f"not a target: {clause!r}")
    return clauses[0], targets, shown


def parse_limit(limit):
    """A limit as ("value", value, unit), ("times", factor, other) or
    ("above", value, unit, other)."""
    match = LIMIT_TIMES.match(limit)
    if match:
        return ("times", float(match["factor"]), match["other"])
    match = LIMIT_ABOVE.match(limit)
    if match:
        return ("above", float(match["value"]), match["unit"], match["other"])
    match = LIMIT_VALUE.match(limit)
    if match:
        return ("value", float(match["value"]), match["unit"])
    raise TableError(f"not a limit: {limit!r}")


class Run:
    """One benchmark of one program: its repetitions' results."""

    def __init__(self, program, name):
        self.program = program
        self.name = name
        self.key = base_name(name)
        self.repetitions = []
        self.median_aggregate = None
        self.label = ""
        self.error = None

    def add(self, result):
        if result.get("error_occurred"):
            self.error = result.get("error_message", "error")
        if result.get("label"):
            self.label = result["label"]
        if result.get("run_type") == "aggregate":
            if result.get("aggregate_name") == "median":
                self.median_aggregate = result
        else:
            self.repetitions.append(result)

    def time_unit(self):
        """The unit the run reports its times in."""
        results = self.repetitions or ([self.median_aggregate] if self.median_aggregate else [])
        return results[0]["time_unit"] if results else "ms"

    def seconds(self, result):
        """The time of an iteration of one repetition, in seconds."""
        field = "real_time" if uses_real_time(self.name) else "cpu_time"
        return result[field] * TIME_UNITS[result["time_unit"]]

    def figure(self, figure):
        """The median of `figure` (seconds for a time) over the repetitions."""
        if figure == "first time":
            if not self.repetitions:
                raise TableError(f"{self.key}: no repetition to take the first of")
            first = min(self.repetitions, key=lambda r: r.get("repetition_index", 0))
            return self.seconds(first)
        results = self.repetitions or ([self.median_aggregate] if self.median_aggregate else [])
        if not results:
            raise TableError(f"{self.key}: no results")
        if figure == "time":
            return statistics.median(self.seconds(r) for r in results)
        values = [r[figure] for r in results if figure in r]
        if not values:
            raise TableError(f"{self.key}: no counter {figure!r}")
        return statistics.median(values)


def runs_of(program, document):
    """The runs of a program's JSON output, in the order they ran."""
    runs = {}
    for result in document.get("benchmarks", []):
        name = result.get("run_name", result["name"])
        run = runs.setdefault(name, Run(program, name))
        run.add(result)
    return list(runs.values())


def number(value, exact=False):
    """Three significant digits, without a useless exponent; `exact` keeps
    the digits a target was given with."""
    if exact:
        return f"{value:.6g}"
    if value == 0 or not math.isfinite(value):
        return f"{value:g}"
    digits = max(0, 2 - int(math.floor(math.log10(abs(value)))))
    return f"{value:.{digits}f}"


def time_unit_for(value, unit):
    """The unit a time of `value` `unit` reads best in: the largest in
    which it is at least one."""
    seconds = abs(value * TIME_UNITS[unit])
    if seconds == 0:
        return unit
    return next(u for u in ("s", "ms", "us", "ns") if seconds >= TIME_UNITS[u] or u == "ns")


def quantity(value, unit, shown_unit=None, exact=False):
    """A value with its unit as the table writes it: a time in `shown_unit`
    (else a unit that suits it), large counts in thousands or millions."""
    if unit in TIME_UNITS:
        shown_unit = shown_unit or time_unit_for(value, unit)
        shown = value * TIME_UNITS[unit] / TIME_UNITS[shown_unit]
        return f"{number(shown, exact)} {UNIT_TEXT.get(shown_unit, shown_unit)}"
    if unit == "B/s":
        return f"{number(value / 1e6, exact)} MB/s"
    if unit == "bytes" and abs(value) >= 1e6:
        return f"{number(value / 1e6, exact)} MB"
    if unit == "kB" and abs(value) >= 1024:
        return f"{number(value / 1024, exact)} MB"
    if unit.endswith("/s") and abs(value) >= 1e6:
        return f"{number(value / 1e6, exact)} M {unit}"
    if unit.endswith("/s") and abs(value) >= 1e4:
        return f"{number(value / 1e3, exact)} k {unit}"
    if unit == "x":
        return f"{number(value, exact)} ×"
    return f"{number(value, exact)} {unit}"


class Row:
    """One line of the table."""

    def __init__(self, benchmark, what, figure="", target="—", verdict="—"):
        self.benchmark = benchmark
        self.what = what
        self.figure = figure
        self.target = target
        self.verdict = verdict

    def cells(self):
        return [self.benchmark, self.what, self.figure, self.target, self.verdict]


def judge(run, figure, bound, limit, others):
    """(figure text, target text, met) of one target of `run`; `others` are
    the program's runs by their names."""
    kind = parse_limit(limit)
    value = run.figure(figure)
    if kind[0] == "value":
        limit_value, unit = kind[1], kind[2]
        if figure in ("time", "first time"):
            if unit not in TIME_UNITS:
                raise TableError(f"{run.key}: {unit!r} is not a unit of time")
            value /= TIME_UNITS[unit]
        target = (f"{bound.replace('<=', '≤').replace('>=', '≥')} "
                  f"{quantity(limit_value, unit, exact=True)}")
        shown = quantity(value, unit)
    else:
        other = others.get(kind[-1])
        if other is None:
            raise TableError(f"{run.key}: no run {kind[-1]!r} to compare with")
        reference = other.figure(figure)
        if figure in ("time", "first time"):
            unit = run.time_unit()
            scale = TIME_UNITS[unit]
        else:
            unit, scale = "", 1.0
        sign = bound.replace("<=", "≤").replace(">=", "≥")
        if kind[0] == "times":
            limit_value = kind[1] * reference
            target = (f"{sign} {number(kind[1], exact=True)} × {kind[2]} "
                      f"({quantity(limit_value / scale, unit)})")
        else:
            margin = kind[1] * TIME_UNITS.get(kind[2], 1.0)
            limit_value = reference + margin
            target = (f"{sign} {kind[3]} + {quantity(kind[1], kind[2], exact=True)} "
                      f"({quantity(limit_value / scale, unit)})")
        value, limit_value = value / scale, limit_value / scale
        shown = quantity(value, unit)
    met = value <= limit_value if bound == "<=" else value >= limit_value
    return shown, target, met


def rows_of(program, runs):
    """The table's rows for one program's runs; a run with several targets
    gives a row for each."""
    rows = []
    others = {run.key: run for run in runs}
    for run in runs:
        benchmark = f"{program} {run.key}"
        if run.error is not None:
            rows.append(Row(benchmark, run.label, f"error: {run.error}", "—", "ERROR"))
            continue
        try:
            what, targets, shown = parse_label(run.label)
            if shown is not None:
                rows.append(Row(benchmark, f"{what} ({shown[0]})",
                                quantity(run.figure(shown[0]), shown[1])))
        except TableError as fault:
            rows.append(Row(benchmark, run.label, f"error: {fault}", "—", "ERROR"))
            continue
        if not targets and shown is None:
            unit = run.time_unit()
            rows.append(Row(benchmark, what, quantity(run.figure("time") / TIME_UNITS[unit], unit)))
            continue
        for figure, bound, limit in targets:
            label = what if figure == "time" else f"{what} ({figure})"
            try:
                shown, target, met = judge(run, figure, bound, limit, others)
            except TableError as fault:
                rows.append(Row(benchmark, label, f"error: {fault}", limit, "ERROR"))
                continue
            rows.append(Row(benchmark, label, shown, target, "met" if met else "MISSED"))
    return rows


def check(runs):
    """The faults of one program's runs: what --check reports."""
    faults = []
    others = {run.key: run for run in runs}
    for run in runs:
        if run.error is not None:
            print(f"{run.key}: skipped: {run.error}", file=sys.stderr)
            continue
        try:
            what, targets, shown = parse_label(run.label)
            if not what:
                raise TableError(f"{run.key}: no phrase of what it measures")
            if shown is not None:
                run.figure(shown[0])
            for figure, bound, limit in targets:
                judge(run, figure, bound, limit, others)
        except TableError as fault:
            faults.append(str(fault))
    return faults


def run_program(command, core=None, quiet=True):
    """The JSON document of one run of a benchmark program, which must end
    well; its console output is shown unless `quiet`."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.json")
        full = (["taskset", "-c", str(core)] if core is not None else []) + command + [
            f"--benchmark_out={out}", "--benchmark_out_format=json"]
        done = subprocess.run(full, stdout=subprocess.DEVNULL if quiet else None)
        program = os.path.basename(command[0])
        if done.returncode != 0:
            raise TableError(f"{program} ended with exit status {done.returncode}")
        try:
            with open(out, encoding="utf-8") as text:
                return json.load(text)
        except (OSError, ValueError) as fault:
            raise TableError(f"{program} wrote no results: {fault}") from fault


def listed(program):
    """The benchmark names a program lists."""
    done = subprocess.run([program, "--benchmark_list_tests"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, check=True)
    return [line.strip() for line in done.stdout.splitlines() if line.strip()]


def invocations(program, chosen, repetitions):
    """The argument lists that run a program's chosen benchmarks as its
    protocol says."""
    name = os.path.basename(program)
    result = []
    for pattern, own in PROTOCOLS.get(name, [(None, None)]):
        names = [n for n in chosen if pattern is None or
                 (re.search(pattern[1:], n) is None if pattern.startswith("-")
                  else re.search(pattern, n) is not None)]
        if not names:
            continue
        exact = "|".join(re.escape(n) for n in names)
        arguments = [program, f"--benchmark_filter=^({exact})$"]
        count = repetitions if own is None else own
        if count:
            arguments.append(f"--benchmark_repetitions={count}")
        result.append(arguments)
    return result


def smf_rows(build, core, out):
    """The rows of bench/smf_compare.py's comparison."""
    loader = os.path.join(build, "bench", "smf_load")
    command = ["taskset", "-c", str(core), sys.executable,
               os.path.join(ROOT, "bench", "smf_compare.py"), "--loader", loader, "--json", out]
    subprocess.run(command, stdout=subprocess.DEVNULL)
    if not os.path.exists(out):
        return [Row(SMF_COMPARE, "whole process against midicsv", "error: no results", "—",
                    "ERROR")]
    with open(out, encoding="utf-8") as text:
        document = json.load(text)
    rows = []
    for line in document["files"]:
        what = SMF_FILES.get(line["kind"], line["kind"])
        benchmark = f"{SMF_COMPARE} {line['kind']}"
        target = line.get("ratio_target")
        if target is None:
            rows.append(Row(benchmark, f"{what} (time ratio)", quantity(line["ratio"], "x")))
        else:
            rows.append(Row(benchmark, f"{what} (time ratio)", quantity(line["ratio"], "x"),
                            f"≤ {quantity(target, 'x', exact=True)}",
                            "met" if line["ratio"] <= target else "MISSED"))
        peak_target = line.get("peak_target")
        if peak_target is not None:
            per_event = line["peak_bytes_per_event"]
            rows.append(Row(benchmark, f"{what} (peak bytes an event)",
                            quantity(per_event, "bytes"),
                            f"≤ {quantity(peak_target, 'bytes', exact=True)}",
                            "met" if per_event <= peak_target else "MISSED"))
    return rows


def machine():
    """The processor's model name, from /proc/cpuinfo."""
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as text:
            for line in text:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def commit():
    """The checkout's commit, and whether tracked files differ from it."""
    done = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    changed = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return (done.stdout.strip() or "unknown") + (" with changes" if changed.stdout.strip() else "")


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def markdown(rows):
    lines = ["| Benchmark | Measures | Figure | Target | Met |", "|---|---|---|---|---|"]
    for row in rows:
        lines.append("| " + " | ".join(c.replace("|", "\\|") for c in row.cells()) + " |")
    return "\n".join(lines)


def table(args):
    programs = sorted(os.path.join(args.build, "bench", f)
                      for f in os.listdir(os.path.join(args.build, "bench"))
                      if f.startswith("bench_") and os.access(os.path.join(args.build, "bench", f),
                                                              os.X_OK))
    if not programs:
        sys.exit(f"no benchmark programs in {args.build}/bench; build them (tools/bench)")
    if args.core not in os.sched_getaffinity(0):
        sys.exit(f"core {args.core} is not one this process may run on")
    chosen_filter = re.compile(args.filter) if args.filter else None
    started = datetime.datetime.now().astimezone()
    load_before = load()
    rows = []
    for program in programs:
        name = os.path.basename(program)
        try:
            names = listed(program)
        except subprocess.CalledProcessError as fault:
            rows.append(Row(name, "", f"error: no list of benchmarks ({fault})", "—", "ERROR"))
            continue
        chosen = [n for n in names
                  if chosen_filter is None or chosen_filter.search(f"{name} {base_name(n)}")]
        for arguments in invocations(program, chosen, args.repetitions):
            print(f"{' '.join(arguments)}", file=sys.stderr)
            try:
                document = run_program(arguments, args.core)
                rows += rows_of(name, runs_of(name, document))
            except TableError as fault:
                rows.append(Row(name, "", f"error: {fault}", "—", "ERROR"))
    if chosen_filter is None or chosen_filter.search(SMF_COMPARE):
        print(f"{SMF_COMPARE}", file=sys.stderr)
        with tempfile.TemporaryDirectory() as scratch:
            rows += smf_rows(args.build, args.core, os.path.join(scratch, "smf.json"))
    print(f"Measured {started:%Y-%m-%d %H:%M %Z} on {machine()} ({os.cpu_count()} cores), "
          f"a release build of {commit()}, every program pinned to core {args.core}; "
          f"load average {load_before} before, {load()} after. Figures are medians of "
          f"{args.repetitions} repetition{'s' if args.repetitions != 1 else ''} unless the "
          f"benchmark keeps its own; times are "
          f"processor time unless the benchmark runs on the wall clock.")
    print()
    print(markdown(rows))
    missed = [row for row in rows if row.verdict in ("MISSED", "ERROR")]
    if missed:
        print()
        print("Missed:")
        print()
        for row in missed:
            print(f"- {row.benchmark} ({row.what}): {row.figure}, target {row.target}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--core", type=int, help="the core every program is pinned to")
    parser.add_argument("--filter", help="run only the benchmarks whose 'program name' matches")
    parser.add_argument("--repetitions", type=int, default=3, help="repetitions of each run")
    parser.add_argument("--build", default=DEFAULT_BUILD, help="the release build's folder")
    parser.add_argument("--check", nargs=argparse.REMAINDER, metavar="PROGRAM",
                        help="run one program once and check what its runs state")
    args = parser.parse_args()
    if args.check:
        try:
            faults = check(runs_of(args.check[0], run_program(args.check, quiet=False)))
        except TableError as fault:
            faults = [str(fault)]
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1 if faults else 0
    if args.core is None:
        parser.error("--core is required")
    if args.repetitions < 1:
        parser.error("--repetitions must be at least 1")
    return table(args)


if __name__ == "__main__":
    sys.exit(main())
