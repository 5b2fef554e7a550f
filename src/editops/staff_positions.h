#pragma once
// Moving a cursor to a position, and walking one staff across systems, pages
// and score parts.
//
// A staff is named by its stave index in the system or, with the by-id flag,
// by its staff id (the stave that carries it is found with FindStaffById).

#include "store/score_tree.h"

#include <cstdint>

// Where a walk along a staff stands; every field is updated as it moves.
struct StaffWalkPos {
    int m_nOffset = 0;
    int m_nStave = 0;
    int m_nSystem = 0;
    int m_nPage = 0;
    int m_nScorePart = 0;
};

// Moves the cursor level by level to (score part, page, system, staff) and
// returns the record at the offset of that stave. Levels whose index already
// matches are left as they are (with everything below them when none above
// differs), so moving to the current position changes nothing. Null for a
// negative index or offset, a failing selection, a staff id no stave carries,
// or an offset beyond the stave's last object. The stave's iteration is not
// moved.
std::uint8_t* MoveCursorTo(ScoreContext* context, int cursor, int scorePart, int page, int system,
                           int staff, int offset, bool byId);

// The object after the one at pos.m_nOffset in the same staff. When the
// cursor does not stand at that staff (or at the given score part), it is
// first moved to the staff in the first system of the first page of the
// score part (`scorePart`, or pos.m_nScorePart when negative) and that
// stave's first object is the result. Past a stave's last object the walk
// goes on with the first object of the same staff id in the next system,
// page and, only when `scorePart` is negative, score part; systems without
// the staff are skipped. Null at the end, with the cursor and `pos` left on
// the last object.
std::uint8_t* NextObjectInStaff(ScoreContext* context, int cursor, int scorePart, int staff,
                                StaffWalkPos& pos, bool byId);

// From `pos` (after it unless `includeCurrent`), the next object of the type
// in the staff; `pos` follows. When none is found `pos` is put back as it was
// and null returned.
std::uint8_t* FindNextObjectOfType(ScoreContext* context, int cursor, int scorePart, int staff,
                                   StaffWalkPos& pos, int type, bool includeCurrent, bool byId);

// Copies min(length, 4) bytes of the staff entry of the cursor's stave; the
// number copied, 0 when there is no staff table, no stave, or the stave lies
// beyond the table.
int CopyStaffEntry(ScoreContext* context, int cursor, void* destination, int length);
