/*
 * Keeps, for each stave, the chords built from heads found outside the stems; Add fills them and
 * the accessors here read them back by stave and index.
 */
#include "recognition/localizers/outside_note_collector.h"

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/ledger_note_recognizer.h"
#include "recognition/symbols/loc_exceptions.h"

COutsideNoteCollector::COutsideNoteCollector(CLocalizer& localizer, CRecognitionPage& page)
    : m_localizer(localizer), m_page(page), m_nStaves(localizer.CountStaves())
{
    // The stave count is fixed at construction, so the localizer's staves must already be in
    // place.
    if (m_nStaves > 0)
        m_Chords.resize(static_cast<std::size_t>(m_nStaves));
}

COutsideNoteCollector::~COutsideNoteCollector() = default;

int COutsideNoteCollector::ChordCount(int stave) const
{
    return static_cast<int>(m_Chords.at(static_cast<std::size_t>(stave)).size());
}

const CLocStem& COutsideNoteCollector::Chord(int stave, int i) const
{
    // A negative index becomes a huge unsigned value, so at() throws for it too.
    return *m_Chords.at(static_cast<std::size_t>(stave)).at(static_cast<std::size_t>(i));
}
