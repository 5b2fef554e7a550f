#pragma once
// The view's drawing options while a page goes onto paper: the active staff
// is not marked, and with "Print in Black" every colour mode draws black.
// The options are put back when the scope ends.

#include "view/view_options.h"

#include <cstdint>

class CPrintDrawOptions
{
public:
    explicit CPrintDrawOptions(ViewDrawOptions& options)
        : m_wOptions(options.m_wOptions), m_wSaved(options.m_wOptions)
    {
        auto word = static_cast<std::uint16_t>(m_wOptions & ~kViewShowActiveStaff);
        if ((word & kViewPrintInBlack) != 0)
            word = static_cast<std::uint16_t>(word & ~kViewColourModeMask);
        m_wOptions = word;
    }
    ~CPrintDrawOptions() { m_wOptions = m_wSaved; }
    CPrintDrawOptions(const CPrintDrawOptions&) = delete;
    CPrintDrawOptions& operator=(const CPrintDrawOptions&) = delete;

private:
    std::uint16_t& m_wOptions;
    std::uint16_t m_wSaved;
};
