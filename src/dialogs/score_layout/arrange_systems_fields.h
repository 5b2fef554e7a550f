#pragma once
// The Arrange Systems dialog's two number fields: the range each keeps to
// and the reading of the one that belongs to the chosen arrangement (the
// other field is not looked at, so a page of 24 systems does not stop a
// fixed spacing).

#include <optional>
#include <string_view>

struct ArrangeFieldRange {
    int m_nMin;
    int m_nMax;
};

// Edit 1195, the space below every system, in score units.
inline constexpr ArrangeFieldRange kArrangeSpacingRange{1, 10000};
// Edit 1186, the systems on each page.
inline constexpr ArrangeFieldRange kArrangeSystemsRange{1, 20};

// The range of the field of `arrangement` (kArrangeFixedSpacing or
// kArrangeSystemsPerPage).
ArrangeFieldRange ArrangeFieldRangeOf(int arrangement);

// The field's text as a whole decimal integer (blanks around it allowed)
// within `range`; nothing for letters, an empty field or a number outside.
std::optional<int> ReadArrangeField(std::string_view text, ArrangeFieldRange range);
