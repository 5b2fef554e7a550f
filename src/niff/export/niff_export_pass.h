#pragma once
// Internals of CNiffExport shared by its walk and its staff writer.

#include "niff/export/niff_export.h"
#include "niff/niff_form.h"
#include "niff/rational.h"
#include "store/score_tree.h"
#include "platform/rect.h"
#include "store/srect.h"
#include "store/records/record_view.h"
#include "store/vov_object.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// The walk's own cursor, the one walks and searches use; put back after.
inline constexpr int kNiffWalkCursor = 3;

// A text the score keeps in a field of `capacity` bytes, ended by its
// first zero byte or the field's end.
inline std::string NiffScoreText(const char* text, std::size_t capacity)
{
    return std::string(text, strnlen(text, capacity));
}

// A stave of the system being written, as the walk found it.
struct CNiffExport::SystemStaff {
    int nIndex = 0;   // within its system
    int nMaster = 0;  // its entry in the master staff table
    SRect rect{};
    StaffEntry entry{};
};

// What the staff writer keeps while it walks one stave's objects.
struct CNiffExport::StaffPass {
    const SystemStaff* pStaff = nullptr;
    int nMeasureX = 0; // x of the last barline
    int nEventX = 0;   // x of the last barline or chord, whichever came later
    int nYReference = 0;
    bool bGracePending = false; // a grace group's slice serves the next chord
    bool bInGraceChord = false; // stems now belong to a grace chord
    int nGraceCount = 0;
    CRational rGraceScale{1, 4};
    CRational rGraceOffset{0, 1}; // where the next grace note starts in its group
    bool bFirstOfSystem = false; // endings are drawn over the system's first staff
    const std::vector<std::uint8_t*>* pRecords = nullptr; // the stave's objects
    std::size_t nAt = 0;         // index of the record being written
    int nHeight = 0;             // the stave's height H

    const std::uint8_t* pStem = nullptr;      // the last stem, rest or not
    const std::uint8_t* pNoteStem = nullptr;  // the remembered stem: the last with notes
    const std::uint8_t* pNote = nullptr;      // the last note head of that stem
    int nNoteIndex = 0;                       // heads of that stem written so far
    const std::uint8_t* pArpeggio = nullptr;  // the last arpeggio met

    // Records whose writing waits: slur starts for the next stem with
    // notes; accelerando and ritardando texts and sforzandos for the next
    // chord's slice; trill starts and ends for the next stem with notes.
    std::vector<const std::uint8_t*> aPendingSlurs;
    std::deque<const std::uint8_t*> aPendingAccelerandos;
    std::deque<const std::uint8_t*> aPendingRitardandos;
    std::deque<const std::uint8_t*> aPendingSforzandos;
    std::vector<const std::uint8_t*> aPendingTrills;
};

// The parts of a record the writers read most.
inline const SRect& NiffBoxOf(const std::uint8_t* record)
{
    return RecordView<VovObject>(record).m_rcBox;
}

// The header's hidden flag (bit 1 of its flags byte).
inline bool NiffIsHidden(const std::uint8_t* record)
{
    return (RecordHeaderOf(record).m_bFlags & 0x02) != 0;
}

// The point of a stem that note heads, ties and slurs refer to: x at the
// stem line where the score draws it (its box's left plus its anchor, and
// the head's width for an up stem, whose line stands right of its heads;
// a stave of height `height`, grace heads in a grace chord), y at the
// stem's end away from the heads. The import places the heads by it: a
// stem's box is wider than its head where the flags have their room, so
// the box's right is no stem line.
SPoint NiffStemAnchor(const std::uint8_t* record, int height, bool grace);

// Bit 15 of a text's style number: it names no font of the file.
inline constexpr int kNiffNoFontBit = 0x8000;

// The staff step of the middle line.
inline constexpr int kNiffMiddleLineStep = 4;

// The staff step of a rest or breath mark whose reference is at y, counted
// in eighths of the stave height H from H/16 below its bottom line; the
// middle line on a stave too small to count eighths in.
inline int NiffStaffStepAt(int height, int y)
{
    const int step = height / 8;
    if (step == 0)
        return kNiffMiddleLineStep;
    return (height + height / 16 - y) / step;
}

// Tags most writers add; each false when the tag cannot be made.
bool NiffAddPlacement(CNiffForm& form, CNiffDataChunk* chunk, int x, int y);
bool NiffAddLogicalPlacement(CNiffForm& form, CNiffDataChunk* chunk, int horizontal, int vertical,
                             int proximity);
bool NiffAddShortTag(CNiffTagOf<2>* tag, int value);
bool NiffAddHiddenTag(CNiffForm& form, CNiffDataChunk* chunk, const std::uint8_t* record);
bool NiffAddAnchorOverride(CNiffForm& form, CNiffDataChunk* chunk, std::uint32_t chunkId);
