/*
 * Gives each Arrange Systems field its range and turns its text into a number, or into nothing
 * when it does not fit.
 */
#include "dialogs/score_layout/arrange_systems_fields.h"

#include "vovdoc/commands/arrange_systems.h"

#include <charconv>

ArrangeFieldRange ArrangeFieldRangeOf(int arrangement)
{
    return arrangement == kArrangeSystemsPerPage ? kArrangeSystemsRange : kArrangeSpacingRange;
}

std::optional<int> ReadArrangeField(std::string_view text, ArrangeFieldRange range)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, so a single plus is removed here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    // Parsed as long long, so a number too big for int is still read and then fails the range
    // test. The end must be the end of the text, which refuses "12a". With the range 1..20, " +12
    // " gives 12 and "24" gives nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    if (value < range.m_nMin || value > range.m_nMax)
        return std::nullopt;
    return static_cast<int>(value);
}
