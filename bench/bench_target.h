#pragma once
// What a benchmark run measures and the figures it must reach, written into
// the run's label, so that the console shows them beside the figure and
// tools/bench_table.py reads them from the JSON output. The label reads
//
//   <what>[; target <figure> <bound> <limit>]...
//
// <figure> is "time", the time of an iteration as the run reports it (its
// processor time, or the wall clock or its own clock when the benchmark is
// registered with UseRealTime or UseManualTime); "first time", that of the
// run's first repetition (the first in its process); or the name of one of
// the run's counters. <bound> is "<=" or ">=". <limit> is a value and its unit
// ("5 ms": for time the unit is ns, us, ms or s; for a counter it only names
// the unit the counter already counts in), a multiple of the same figure of
// another run of the same program ("1.2 x BM_Other"), or another run's
// figure plus a margin ("BM_Other/0 + 5 ms"). A run without a target gives
// its phrase only, or its phrase and "; figure <counter> <unit>" when a
// counter, not its time, is what it measures.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bench
{

// One bound on one figure of a run, as its label states it.
struct STarget {
    std::string_view m_strFigure;
    std::string_view m_strBound;
    std::string m_strLimit;
};

// The shortest decimal form of `value` ("5", "0.5", "2e+07").
inline std::string TargetNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The time of an iteration, at most `value` `unit` (ns, us, ms or s).
inline STarget TimeAtMost(double value, std::string_view unit)
{
    return {"time", "<=", TargetNumber(value) + " " + std::string(unit)};
}

// The time of the run's first repetition, the first in its process when the
// benchmark runs first, at most `value` `unit`.
inline STarget FirstTimeAtMost(double value, std::string_view unit)
{
    return {"first time", "<=", TargetNumber(value) + " " + std::string(unit)};
}

// The time of an iteration, at most `factor` times that of the run named
// `other` of the same program.
inline STarget TimeAtMostTimes(double factor, std::string_view other)
{
    return {"time", "<=", TargetNumber(factor) + " x " + std::string(other)};
}

// The time of an iteration, at most that of the run named `other` of the
// same program plus `value` `unit`.
inline STarget TimeAtMostAbove(std::string_view other, double value, std::string_view unit)
{
    return {"time",
            "<=", std::string(other) + " + " + TargetNumber(value) + " " + std::string(unit)};
}

// The counter named `counter`, at most `value`; `unit` names what it counts.
inline STarget AtMost(std::string_view counter, double value, std::string_view unit)
{
    return {counter, "<=", TargetNumber(value) + " " + std::string(unit)};
}

// The counter named `counter`, at least `value`; `unit` names what it counts.
inline STarget AtLeast(std::string_view counter, double value, std::string_view unit)
{
    return {counter, ">=", TargetNumber(value) + " " + std::string(unit)};
}

// Labels the run with `what` it measures and its `targets`.
inline void DescribeRun(benchmark::State& state, std::string_view what,
                        std::initializer_list<STarget> targets = {})
{
    std::string label(what);
    for (const STarget& target : targets) {
        label += "; target ";
        label += target.m_strFigure;
        label += " ";
        label += target.m_strBound;
        label += " ";
        label += target.m_strLimit;
    }
    state.SetLabel(label);
}

// Labels a run without a target with `what` it measures, shown by the
// counter named `counter` (counting in `unit`) in place of its time.
inline void DescribeRunByCounter(benchmark::State& state, std::string_view what,
                                 std::string_view counter, std::string_view unit)
{
    std::string label(what);
    label += "; figure ";
    label += counter;
    label += " ";
    label += unit;
    state.SetLabel(label);
}

} // namespace bench
