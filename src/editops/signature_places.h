#pragma once
// Shared by the key and time signature operations: the stave-relative point
// of a page point, the parts and heights of a system's staves, and the
// insertion of one signature record into every stave of a system at once
// (all or none).

#include "editops/stave_signatures.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_tree.h"
#include "store/srect.h"
#include "store/vov_object.h"

#include <array>
#include <cstdint>

// The per-stave and per-part arrays of the system operations.
inline constexpr int kSystemSlots = 36;
using SystemInts = std::array<int, kSystemSlots>;

// Markings (types 16 to 47) hang on notes; the signature checks pass over
// them.
inline bool IsMarkingType(int type)
{
    return type >= 16 && type <= 47;
}

// The box of a record that has one.
inline const SRect& BoxOf(const std::uint8_t* object)
{
    return reinterpret_cast<const VovObject*>(object)->m_rcBox;
}

// A clef that stands at the stave's start (not marked as a clef change).
inline bool IsPlainClef(const std::uint8_t* object)
{
    return GetObjectType(object) == OT_CLEF && (ClefView(object).m_bClef & kClefChange) == 0;
}

// The stave-relative point of a page point in cursor 0's stave.
SPoint StaveRelative(ScoreContext* context, SPoint page);

// The part number of stave i's staff entry in cursor 0's system; 0 when the
// table has no entry for it.
int StavePart(ScoreContext* context, int stave);

// The height of cursor 0's stave (its stave-begin box), read without moving
// its iteration.
int SelectedStaveHeight(ScoreContext* context);

// With every stave's place given as the offset of the object a new record
// goes in front of (-1: the stave gets none), opens a record of the size and
// type there in every such stave; the new offsets. When a stave cannot take
// it, the records already made are removed and false returned. Cursor 0 is
// left on the last stave touched.
bool InsertInEveryStave(ScoreContext* context, const SystemInts& places, int size, int type,
                        SystemInts& made);

// Options of the score part that skip the signature alignment after an
// insertion (`afterInsert`) or after any change.
bool SkipsAlignment(ScoreContext* context, bool afterInsert);
