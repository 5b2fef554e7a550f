#pragma once
// A document's score of one stave laid over staff `s` of an engraved page,
// holding a chord for every note head of the truth on that staff (heads one
// stem apart make one chord, the stem up on their right): the page's curves
// and lines are then written over the chords the recognition would have
// written.

#include "recognition/symbols/engraved_staves.h"

#include "support/recording_midi_link.h"
#include "vovdoc/emf_doc.h"

#include <cstdint>
#include <vector>

class CurveStave
{
public:
    // Heads right of `lastHeadX` are left out.
    CurveStave(const char* name, int s, double lastHeadX = 1e9);

    ScoreContext* Context() { return m_pContext; }
    // The document's score object, which holds Context().
    CScore& Score() { return *m_doc.GetScore(); }
    CEngravedStaves& Engraved() { return m_page; }
    CRecognitionPage& Page() { return m_page.Page(); }
    const nlohmann::json& Truth() const { return m_page.Truth(); }
    int Staff() const { return m_nStaff; }
    int Height() const { return m_nHeight; }

    // Adds a second stave to the system, laid over staff `s` of the page,
    // with no chords; the first stays the system's first.
    void AddStave(int s);

    // The records of the stave with the tag.
    std::vector<std::uint8_t*> Records(const char* tag);
    bool AnySelected();
    // The truth's symbols of the class on this staff.
    std::vector<TruthSymbol> Curves(const char* name);
    // The curve's end points: at the corners of its box nearer the heads
    // (a curve below the heads' middle ends at its top); the bend 2 for a
    // curve under its notes, 1 over them.
    SRect Ends(const SRect& box, int& bend);

private:
    void writeChords(double lastHeadX);
    // Lays cursor 0's stave over staff `s` of the page; its staff height.
    int layOver(int s);

    RecordingMidiLink m_link;
    CEngravedStaves m_page;
    CEMFDoc m_doc;
    ScoreContext* m_pContext = nullptr;
    int m_nStaff = 0;
    int m_nHeight = 0;
};
