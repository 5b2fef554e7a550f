#pragma once
// The busy count of a MIDI document raised for the span of a bridge
// operation (never lowered below 0), so that the document's own change
// notifications do not mark it out of step with its score meanwhile.

#include "midi/playback/mid_doc.h"

#include <algorithm>

class CBusyScope
{
public:
    explicit CBusyScope(CMidDoc& doc) : m_Doc(doc) { ++m_Doc.m_nBusy; }
    ~CBusyScope() { m_Doc.m_nBusy = std::max(0, m_Doc.m_nBusy - 1); }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    CMidDoc& m_Doc;
};
