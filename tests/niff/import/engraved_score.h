#pragma once
// A score written the way a user writes one, through the editing
// operations the palettes call: notes and rests put in at page points,
// barlines, clefs, key and time signatures inserted into the system, ties
// made from note to note, slurs laid over the chords they span, dynamics
// under the staff and chord symbols over it. What the score holds is then
// read back measure by measure (ScoreOutline), so that a score saved and
// read again can be compared symbol by symbol.

#include "layout_fixture.h"

#include <ostream>
#include <string>
#include <vector>

// What a measure of the score holds, as a reader of the page sees it.
struct OutlineItem {
    // The kind, the measure it stands in (counted by barlines from the
    // stave's start) and what it says: a note's place among the measure's
    // chords, staff positions, value, dots, accidentals and tie; a sign's
    // code; a slur's first and last chord; a mark's chord.
    std::string strWhat;
    // Where it stands: left of its box from the measure's start, and for
    // marks the top of its box from the stave's top (page units).
    int nX = 0;
    int nY = 0;
    bool bPlaced = false; // whether nX and nY are compared
};

struct StaveOutline {
    int nPage = 0;
    int nSystem = 0;
    int nStave = 0;
    std::vector<OutlineItem> aItems;
};

// Every stave of score part 0, page by page and system by system.
std::vector<StaveOutline> ScoreOutline(CScore& score);

// The instrument of each staff of the master table: the name and program of
// the template its first voice plays and of its part's template, or "no
// template".
std::vector<std::string> StaffInstruments(CScore& score);

// The lines of two outlines that differ, each named by its stave; an item
// placed more than `slack` page units from where it was differs too. Empty
// when they are alike.
std::vector<std::string> OutlineDifferences(const std::vector<StaveOutline>& before,
                                            const std::vector<StaveOutline>& after, int slack);

// The shape of an engraved score.
struct EngravedShape {
    int nStaves = 2;        // staves a system: treble, then bass
    int nSystems = 14;      // laid out over as many pages as they need
    int nMeasures = 3;      // measures a system
    bool bTemplates = true; // the parts have their instrument templates
    int nProgram = 40;      // the first part's instrument (the second's is the piano)
};

// A new score of the shape with something of every kind in every measure:
// notes of several values with accidentals and a rest, a tie from each
// measure's last note into the next measure (across systems and pages
// too), a slur over two notes, a dynamic under the staff and a chord
// symbol over it; a key signature on every system, 3/4 then 4/4 after the
// first system, a clef change in the bass staff's second system.
struct EngravedScore {
    explicit EngravedScore(EngravedShape shape = {});
    LayoutDoc doc;
    EngravedShape shape;
    CScore& Score() { return doc.Score(); }

private:
    void write();
};
