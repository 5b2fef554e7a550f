#pragma once
// The records that hang right after a stem to make it a member of a beam or
// tuplet group: "beam" and "bea~", "tupl" and "tup~"; and whole tuplets built
// over the stems inside a dragged rectangle or removed under a point.
//
// They work on the stave selected in the cursor (cursor 0 for the page-point
// operations). Inserting or deleting such a record moves every cursor offset
// at or beyond it with its record, the editing cursor's included, so a caller
// may go on with its walk. Offsets are signed 16-bit, -1 for failure.

#include "store/score_tree.h"
#include "store/srect.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The fields of a stem-group record: its group id, two bytes and, for a beam,
// the value whose low nibble is stored as value - 3.
struct StemGroupFields {
    int m_nId = 0;
    std::uint8_t m_bA = 0;
    std::uint8_t m_bB = 0;
    int m_nValue = 3;
};

struct StemRecord;

// Whether the object type is one of the four stem-group records.
bool IsStemGroupType(int type);

// Opens a record of the type (OT_BEAM, OT_BEAM_PART, OT_TUPL, OT_TUPL_PART)
// right after the stem at `stemOffset` and writes its fields; a beam gets the
// stem's box widened 50 to the right and cut to the quarter of its height at
// the flag end, and sets the stem's beamed bit. The new record's offset; -1
// when no stem lies there, the type is none of the four or the stave cannot
// grow.
int InsertStemGroupObject(ScoreContext* context, int cursor, int stemOffset, int type,
                          const StemGroupFields& fields);

// The box of a stem's "beam": the stem's, 50 wider to the right, cut to the
// quarter of its height at the flag end (the top for an up stem).
SRect BeamBoxOfStem(const StemRecord& stem);

// Removes the stem-group record at `recordOffset`; removing a beam or beam
// part clears the beamed bit of the stem at `stemOffset`. 1, or 0 when the
// record is none of the four.
int DeleteStemGroupObject(ScoreContext* context, int cursor, int stemOffset, int recordOffset);

// Writes the fields of the record at the offset by its own type (`type` is
// only a hint: the record's type wins). False when it is no stem-group record.
bool SetStemGroupFields(ScoreContext* context, int cursor, int offset, int type,
                        const StemGroupFields& fields);

// The group id of the stem-group record at the offset; -1 when none is there.
int GetStemGroupId(ScoreContext* context, int cursor, int offset);

// One record of a group and the stem it hangs after.
struct StemGroupMember {
    int m_nStem;
    int m_nRecord;
};

// From `offset` on, the records of the type with the id, then of its part
// type; stops at a barline after the first, at `capacity` or at the end.
std::vector<StemGroupMember> FindStemGroupRecords(ScoreContext* context, int cursor, int offset,
                                                  int type, int id, int capacity);

// The tuplet whose "tupl" box holds the page point on cursor 0's stave is
// removed whole and its measure's MIDI refreshed. The offset of the stem it
// hung after; -1 when none.
int DeleteTupletAt(ScoreContext* context, SPoint page);

// Makes the first stem of every ordinary chord whose box meets the page
// rectangle (edges touching count) a member of a new tuplet with the ratio
// (a, b), up to the first barline after the first member; grace chords never
// join. Refused when an existing tuplet would be cut by the rectangle. The
// offset of the new "tupl"; -1 when refused or no stem is inside.
int InsertTupletOverRect(ScoreContext* context, SRect page, int ratioA, int ratioB);

// The most stems one tuplet holds: its member count is a byte.
inline constexpr std::size_t kMaxTupletMembers = 255;

// Makes the stems at the offsets (in stream order on cursor 0's stave) the
// members of a new tuplet with the ratio (a, b) and the box (stave
// coordinates), and refreshes their measure's MIDI. The offset of the new
// "tupl"; -1 when there are none or too many stems, or a record is refused
// (what was inserted is taken back).
int InsertTupletOnStems(ScoreContext* context, const std::vector<int>& stems, SRect box, int ratioA,
                        int ratioB);
