#pragma once
// New score documents made from another source: a MIDI document converted
// to notation, a NIFF file imported, the visible staves of another score
// (the System Manager's Apply to New), and the layout pass that such a
// built score ends with. The converter, the importer and the builder belong
// to other subsystems and are handed in; until they exist the program hands
// in nothing and the modes refuse the document.

#include "store/score_tree.h"

#include <functional>
#include <string>

class CEMFDoc;
class CScore;

// What a MIDI-to-notation conversion needs from the converter's side.
struct MidiConversion {
    // The score's names taken from the source MIDI document: its path and
    // title with ".vov" for the MIDI extension; false without a source.
    std::function<bool(std::string& path, std::string& title)> m_fnNames;
    // Converts the source into the document's (fresh, empty) score; 0 when
    // refused or failed.
    std::function<int(CEMFDoc& doc)> m_fnConvert;
    // How far the part labels of the system selected in the cursor reach
    // left past the margin; none: the page layout's measure.
    std::function<int(CScore& score, int cursor)> m_fnNameOverhang;
};

// The score converted from the source MIDI document. On failure the
// document holds no score and 0 is returned. On success the MIDI image is
// rebuilt, every system gets the room its part labels need (keeping its
// right edge), the undo journal starts from the converted score, the ports
// are remapped, one more conversion is counted, and the document is
// modified with the source's name as the name Save As proposes (its path
// stays empty, so the first save asks where and never overwrites the MIDI
// file); 1.
int CreateFromMidi(CEMFDoc& doc, const MidiConversion& conversion);

// Gives every system of the first score part the room its part labels
// need: the first system the overhang measured on itself, every other the
// one measured on the first system after it (the first page's second
// system, or the next page's first when the first page holds one system).
// A system's left edge and its staves' move by the change of room and
// their content is stretched so that the right edge stays. Cursor 0 is put
// back.
void MakePartNameRoom(CScore& score, const std::function<int(CScore& score, int cursor)>& overhang);

// Imports a NIFF file into a fresh score: the importer's result (nonzero
// on success). On success the document's title is the file's name without
// folder and extension, and it is modified.
using NiffImporter = std::function<int(CEMFDoc& doc, const std::string& path)>;
int CreateFromNiff(CEMFDoc& doc, const NiffImporter& importer, const std::string& path);

// The System Manager's Apply to New: the builder fills the fresh score from
// the source document's new-score request (1 success, 0 no staff chosen,
// -1 failure). 0 shows "No visible staves in systems." On success every
// staff mark is cleared, the staff groups applied, the staff sizes made
// even, the score laid out again with its barlines merged, the journal
// started from it, the arpeggios linked again and the MIDI image rebuilt
// with its ports remapped. 1 on success, else 0 (no score). The source's
// request is freed either way.
using VisibleStavesBuilder = std::function<int(CEMFDoc& source, CEMFDoc& doc)>;
int CreateFromVisibleStaves(CEMFDoc& doc, CEMFDoc* source, const VisibleStavesBuilder& builder);

// Lays the score of `context` out again through a score transaction that
// changes nothing, then merges barlines closer than two units in cursor
// 0's score part and places them again, with MIDI refresh off; the MIDI
// image is rebuilt once. Nothing when no document holds the context.
void MergeBarlinesInTransaction(ScoreContext* context);
