/*
 * Puts dynamic marks, tempo words and repeat signs into cursor 0's stave or changes those already
 * there. Each entry point first obtains a record, either a new one at the point's x or the one
 * under the point, then writes its code and has the MIDI link, if there is one, refresh. Dynamics
 * and tempo words share one helper that takes the writing function as an argument and refreshes a
 * measure. Repeat signs are written directly and refresh from their stave on. A missing record
 * ends in -1 before anything is written.
 */
#include "editops/stave_symbols.h"

#include "editops/stave_walks.h"
#include "platform/vov_document_tables.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/mark_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"

namespace
{

// The record's offset in cursor 0's stave.
int OffsetOf(ScoreContext* context, const std::uint8_t* record)
{
    // Holds only for a pointer into the stream as it lies now, so callers ask after the insertion,
    // not before.
    return static_cast<int>(record - GetObjectStream(context, 0));
}

void RefreshMeasure(ScoreContext* context, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, offset);
}

// A repeat sign changes how everything after it plays.
void RefreshFromStave(ScoreContext* context)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, 0, GetStaveIndex(context, 0), GetSystemIndex(context, 0),
                              GetPageIndex(context, 0), GetScorePartIndex(context, 0));
}

// Inserts a record of the type at the page point's x in cursor 0's stave.
std::uint8_t* InsertAt(ScoreContext* context, SPoint page, int type)
{
    const SRect* stave = GetStaveRect(context, 0);
    if (GetCursorLevel(context, 0) < SL_STAVE || stave == nullptr)
        return nullptr;
    // Only the point's x counts: with the stave's left at 100, a page x of 340 becomes 240.
    return InsertObjectAtX(context, 0, page.x - stave->left, g_VovObjTypes[type].m_bSize, type);
}

// Whether the measure of cursor 0's stave that holds the stave x already has
// a chord or a measure repeat.
bool MeasureHoldsMusic(ScoreContext* context, int x)
{
    bool holds = false;
    for (std::uint8_t* object = FirstObject(context, 0); object != nullptr;
         object = NextObject(context, 0)) {
        const int type = GetObjectType(object);
        if (type == OT_BARL) {
            // The first barline right of x closes the measure in question, and what was gathered
            // since the barline before it is the answer. With barlines at 200 and 400 and x = 300,
            // a chord at 250 gives true and one at 150 is forgotten at 200. A barline exactly at x
            // counts as the start of the measure.
            if (reinterpret_cast<const VovObject*>(object)->m_rcBox.left > x)
                break;
            holds = false;
        } else if (type == OT_VRTE ||
                   (type == OT_REPE && SmallMarkView(object).m_bValue == kMeasureRepeatKind)) {
            holds = true;
        }
    }
    return holds;
}

void StoreDynamics(std::uint8_t* record, int markCode)
{
    // The velocity is derived from the mark's code, so the two must be written together or the
    // record contradicts itself.
    auto* mark = reinterpret_cast<DynamicRecord*>(record);
    mark->m_bMark = static_cast<std::uint8_t>(markCode);
    mark->m_bVelocity = static_cast<std::uint8_t>(GetDynamicsVelocity(markCode));
}

void StoreTempo(std::uint8_t* record, int wordCode)
{
    // As with dynamics, the tempo in bpm follows from the word's code and is replaced along with
    // it.
    auto* word = reinterpret_cast<TempoWordRecord*>(record);
    word->m_bWord = static_cast<std::uint8_t>(wordCode);
    word->m_nBpm = GetTempoMarkBpm(wordCode);
}

// Writes the code into a record just inserted or found (none: -1) and
// refreshes its measure's MIDI; the record's offset.
int StoreAndRefresh(ScoreContext* context, std::uint8_t* record,
                    void (*store)(std::uint8_t*, int), int code)
{
    if (record == nullptr)
        return -1;
    // Written before the refresh, which is to work from the new code.
    store(record, code);
    const int offset = OffsetOf(context, record);
    RefreshMeasure(context, offset);
    return offset;
}

} // namespace

int InsertDynamicsAt(ScoreContext* context, SPoint page, int markCode)
{
    return StoreAndRefresh(context, InsertAt(context, page, OT_DYNS), StoreDynamics, markCode);
}

int SetDynamicsAt(ScoreContext* context, SPoint page, int markCode)
{
    return StoreAndRefresh(context, GetObjectOfTypeAtPoint(context, OT_DYNS, page), StoreDynamics,
                           markCode);
}

int InsertTempoAt(ScoreContext* context, SPoint page, int wordCode)
{
    return StoreAndRefresh(context, InsertAt(context, page, OT_TEMP), StoreTempo, wordCode);
}

int SetTempoAt(ScoreContext* context, SPoint page, int wordCode)
{
    return StoreAndRefresh(context, GetObjectOfTypeAtPoint(context, OT_TEMP, page), StoreTempo,
                           wordCode);
}

int InsertRepeatAt(ScoreContext* context, SPoint page, int kind)
{
    const SRect* stave = GetStaveRect(context, 0);
    if (GetCursorLevel(context, 0) < SL_STAVE || stave == nullptr)
        return -1;
    // Asked before any space is opened, so a refusal leaves the stream as it was. An existing
    // measure repeat also refuses a second one; the other kinds may stand beside chords.
    if (kind == kMeasureRepeatKind && MeasureHoldsMusic(context, page.x - stave->left))
        return -1;
    std::uint8_t* record = InsertAt(context, page, OT_REPE);
    if (record == nullptr)
        return -1;
    SmallMarkView(record).m_bValue = static_cast<std::uint8_t>(kind);
    RefreshFromStave(context);
    return OffsetOf(context, record);
}

int SetRepeatAt(ScoreContext* context, SPoint page, int kind)
{
    std::uint8_t* record = GetObjectOfTypeAtPoint(context, OT_REPE, page);
    if (record == nullptr)
        return -1;
    SmallMarkView(record).m_bValue = static_cast<std::uint8_t>(kind);
    RefreshFromStave(context);
    return OffsetOf(context, record);
}
