// One stave's objects in order: its barlines with their repeats and
// endings, the time-slices of its chords and grace groups with what
// follows a chord's slice, the staff clock kept by every stem, the key
// cancel after a clef, and every other object handed to its writer.

#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"

#include "niff/niff_barline.h"
#include "niff/niff_form.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "store/vov_object.h"

#include <cstdlib>

namespace
{

// Time-slice types.
constexpr int kSliceMeasureStart = 1;
constexpr int kSliceEvent = 2;

// A barline's "extends to": 1 to the bottom of its staff, 2 into the next.
constexpr int kExtendsToOwnStaff = 1;
constexpr int kExtendsToNextStaff = 2;
// The group word's bit of the last staff of a barline group.
constexpr std::uint16_t kLastOfBarlineGroup = 0x004;

std::uint32_t tagOf(const std::uint8_t* record)
{
    return TagOfRecord(record);
}

NiffEventValue valueOf(const std::uint8_t* record)
{
    const StemRecord& stem = RecordView<StemRecord>(record);
    // The low four bits of the dots byte are the number of dots. The last value is false for a
    // stem without notes.
    return {stem.m_bValue, stem.m_bDots & 0x0F, StemNoteCount(stem) > 0};
}

} // namespace

// Needs the stave selected on the walk cursor and m_pClock set to the clock of the staff being
// written. With barlinesOnly the objects between barlines are passed over, which is how an empty
// staff borrows the measures of a present one.
bool CNiffExport::writeStaffObjects(const SystemStaff& staff, bool barlinesOnly, bool firstOfSystem)
{
    const ScoreCursor* cursor = GetScoreCursor(m_pContext, kNiffWalkCursor);
    if (cursor == nullptr || cursor->m_pStave == nullptr)
        return false;
    // The stave's objects, without its begin and end records: a stave whose
    // first object is a barline opens with that barline's measure.
    std::vector<std::uint8_t*> records;
    // The records are collected first because several writers look ahead by index: the grace group
    // for its main chord, a clef for a key signature, a waiting mark for the next chord.
    ForEachRecordInBlock(cursor->m_pStave, [&records](std::uint8_t* record) {
        const std::uint32_t tag = tagOf(record);
        if (tag != ObjTag("sbeg") && tag != ObjTag("send"))
            records.push_back(record);
    });

    StaffPass pass;
    pass.pStaff = &staff;
    pass.nHeight = staff.rect.bottom - staff.rect.top;
    pass.nYReference = pass.nHeight;
    pass.bFirstOfSystem = firstOfSystem;
    pass.pRecords = &records;
    std::size_t at = 0;
    // An opening barline starts a measure without closing one, hence the flag passed as true. The
    // loop then begins after it, so it is not written twice.
    if (!records.empty() && tagOf(records[0]) == ObjTag("barl")) {
        if (!writeBarline(pass, records[0], true))
            return false;
        at = 1;
    }
    for (; at < records.size(); ++at) {
        std::uint8_t* record = records[at];
        const std::uint32_t tag = tagOf(record);
        // Set before any writer runs, since the look-ahead and the lyrics start from this index.
        pass.nAt = at;
        if (tag == ObjTag("barl")) {
            if (!writeBarline(pass, record, false))
                return false;
            // A grace group does not reach over a barline. If the flag stayed set, the first chord
            // of the next measure would take the group's slice for its own and write none.
            pass.bGracePending = pass.bInGraceChord = false;
            continue;
        }
        if (!barlinesOnly && !writeStaffObject(pass, record, tag))
            return false;
    }
    // An error the form has recorded still fails the staff, even when every writer returned true.
    return !m_pForm->HasError();
}

// Handles one record by its tag. Some kinds are written at once; slurs, arpeggios and certain
// marks are put by in the pass until the stem or chord they belong to arrives.
bool CNiffExport::writeStaffObject(StaffPass& pass, std::uint8_t* record, std::uint32_t tag)
{
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    const std::size_t at = pass.nAt;
    switch (tag) {
    case ObjTag("stem"):
        // Stems of grace chords do not advance the staff clock; their time comes from the scale
        // worked out in writeGraceSlice. A normal stem is counted before its tuplet record comes,
        // which then scales rLastDuration.
        if (!pass.bInGraceChord)
            m_pClock->AddEvent(valueOf(record));
        if (!writeStem(pass, record))
            return false;
        // A stem without notes leaves the waiting slurs and trills in place for the next stem that
        // has some.
        return StemNoteCount(StemView(record)) == 0 || (writePendingSlurs(pass) && writePendingTrills(pass));
    case ObjTag("not~"):
        return writeNote(pass, record);
    case ObjTag("vrte"):
        pass.bInGraceChord = false;
        if (!writeChordSlice(pass, record))
            return false;
        // Cleared after writeChordSlice, which needs the flag to know that the grace group has
        // already written this chord's slice.
        pass.bGracePending = false;
        return writeChordFollowers(pass);
    case ObjTag("grcn"):
        pass.bInGraceChord = true;
        return writeGraceSlice(pass, at);
    case ObjTag("arpg"):
        // Kept until the next chord, when writeChordFollowers calls markArpeggioStems.
        pass.pArpeggio = record;
        return true;
    case ObjTag("beam"):
    case ObjTag("bea~"):
        return writeBeam(pass, record);
    case ObjTag("tieb"):
    case ObjTag("tie-"):
        return writeTie(pass, record);
    case ObjTag("slur"):
        pass.aPendingSlurs.push_back(record);
        return true;
    case ObjTag("slu-"):
        return writeSlurEnd(pass, record);
    case ObjTag("tupl"):
    case ObjTag("tup~"):
        return writeTuplet(record);
    case ObjTag("clef"): {
        if (!writeClef(pass, record))
            return false;
        // A key signature right after the clef states the key itself, so the restated key is
        // written just when the next record is something else.
        const bool keyFollows = at + 1 < records.size() && tagOf(records[at + 1]) == ObjTag("kysg");
        return keyFollows || writeKeyCancel(pass, record);
    }
    case ObjTag("kysg"):
        return writeKeySignature(pass, record);
    case ObjTag("tmsg"):
        return writeTimeSignature(pass, record);
    case ObjTag("dyna"):
    case ObjTag("dyn-"):
        return writeHairpin(pass, record);
    case ObjTag("dyns"):
    case ObjTag("cres"):
        return writeDynamic(pass, record);
    case ObjTag("sfzd"):
        if (waitsForNextChord(pass, record)) {
            pass.aPendingSforzandos.push_back(record);
            return true;
        }
        return writeDynamic(pass, record);
    case ObjTag("all8"):
    case ObjTag("all^"):
        return writeOctaveSign(pass, record);
    case ObjTag("pedd"):
    case ObjTag("ped^"):
        return writePedalLine(pass, record);
    case ObjTag("tril"):
    case ObjTag("tri-"):
        return writeTrill(pass, record);
    case ObjTag("temk"):
        return writeMetronomeMark(pass, record);
    case ObjTag("temp"):
        return writeTempoText(pass, record);
    case ObjTag("acct"):
    case ObjTag("ritt"):
        if (waitsForNextChord(pass, record)) {
            (tag == ObjTag("acct") ? pass.aPendingAccelerandos : pass.aPendingRitardandos).push_back(record);
            return true;
        }
        return writeTempoText(pass, record);
    case ObjTag("text"):
        return writeText(pass, record);
    case ObjTag("guch"):
        return writeChordSymbol(pass, record);
    case ObjTag("repe"):
    case ObjTag("pedl"):
    case ObjTag("fing"):
    case ObjTag("bowg"):
    case ObjTag("brth"):
        return writeSmallMark(pass, record);
    default:
        // Objects no writer takes are left out of the file.
        return true;
    }
}

// Runs once the chord's slice is out, so nEventX is already the chord's left edge, also when a
// grace group wrote the slice. Marks that waited for this chord are written here.
bool CNiffExport::writeChordFollowers(StaffPass& pass)
{
    if (!writeLyrics(pass, (*pass.pRecords)[pass.nAt]))
        return false;
    markArpeggioStems(pass);
    return writeWaitingForChord(pass);
}

bool CNiffExport::waitsForNextChord(const StaffPass& pass, const std::uint8_t* record) const
{
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    const int left = NiffBoxOf(record).left;
    // The first later chord settles the answer, even one behind a barline. With the last event at
    // 100 and the next chord at 150, a mark at 130 waits, as 20 is less than 30; a mark at 125 is
    // equally far from both and stays with the last event. With no later chord, nothing waits.
    for (std::size_t i = pass.nAt + 1; i < records.size(); ++i)
        if (tagOf(records[i]) == ObjTag("vrte"))
            return std::abs(NiffBoxOf(records[i]).left - left) < std::abs(left - pass.nEventX);
    return false;
}

// Empties the queues by kind: accelerandos, then ritardandos, then sforzandos, each in record
// order. A mark is queued only when a later chord exists on the stave, so nothing is left over at
// the end of a completed pass.
bool CNiffExport::writeWaitingForChord(StaffPass& pass)
{
    for (std::deque<const std::uint8_t*>* waiting :
         {&pass.aPendingAccelerandos, &pass.aPendingRitardandos, &pass.aPendingSforzandos}) {
        while (!waiting->empty()) {
            const std::uint8_t* record = waiting->front();
            waiting->pop_front();
            const bool written = tagOf(record) == ObjTag("sfzd") ? writeDynamic(pass, record)
                                                                 : writeTempoText(pass, record);
            if (!written)
                return false;
        }
    }
    return true;
}

// Closes the running measure and opens the next. A barline that is not the stave's first gives two
// slices at the same x: an event slice that holds the barline, then the measure start.
bool CNiffExport::writeBarline(StaffPass& pass, const std::uint8_t* record, bool first)
{
    const BarlineRecord& barline = RecordView<BarlineRecord>(record);
    const int x = barline.m_Header.m_nAnchorDx + barline.m_Header.m_rcBox.left;
    // The sign of the stored measure number is dropped before the clock gets it.
    const int counter = std::abs(int(barline.m_nMeasure));
    if (!first) {
        m_pClock->NextSlice(counter);
        if (!writeTimeSlice(kSliceEvent, m_pClock->rSliceTime, x - pass.nMeasureX, pass.nYReference, 0))
            return false;
    }
    // The barline stops at its own staff when this is the system's last staff or the last of a
    // barline group; otherwise it runs on into the next.
    const bool last = m_nWrittenInSystem == m_nSystemStaves - 1 ||
                      (pass.pStaff->entry.m_wGroupBits & kLastOfBarlineGroup) != 0;
    if (!WriteBarlineChunks(*m_pForm, barline.m_bKind, last ? kExtendsToOwnStaff : kExtendsToNextStaff))
        return false;
    const int ending = barline.m_bRepeats;
    // Endings are drawn as one bracket over the system, so its first staff alone writes the chunk.
    // The measure-start slice below carries the ending number on each staff.
    if (pass.bFirstOfSystem) {
        if (const std::optional<NiffEnding> shape = DescribeEnding(ending, barline.m_bRepeatValue)) {
            // An ending without text gets the offset -1 and adds nothing to the string table.
            const std::int32_t text = shape->strText.empty() ? -1 : addString(shape->strText);
            if (m_pForm->HasError())
                return false;
            // The long and the short chunk are different types with the same setters, so one
            // generic lambda fills either.
            const auto fill = [&](auto* chunk) {
                if (chunk == nullptr)
                    return false;
                chunk->SetBracketShape(shape->nShape);
                chunk->SetText(text);
                return true;
            };
            if (!(m_Variant.bLongOffsets ? fill(m_pForm->NewAlternateEndingLong(nullptr))
                                         : fill(m_pForm->NewAlternateEnding(nullptr))))
                return false;
        }
    }
    // Must come before the measure-start slice, which takes its time from rMeasureStart.
    m_pClock->StartMeasure(counter, ending);
    // The ending number is masked out of the repeat byte. When it is 0, writeTimeSlice leaves the
    // alternate-ending tag out.
    if (!writeTimeSlice(kSliceMeasureStart, m_pClock->rMeasureStart, x - pass.nMeasureX,
                        pass.nYReference, ending & kNiffEndingNumberMask))
        return false;
    // Changed last, because both slices above are placed from the previous measure's start. With
    // that at 100 and the barline at 300, both get x 200, and later objects count from 300.
    pass.nMeasureX = pass.nEventX = x;
    return true;
}

bool CNiffExport::writeChordSlice(StaffPass& pass, const std::uint8_t* record)
{
    // A grace group before this chord has already written the slice at the chord's own x and set
    // nEventX to it.
    if (pass.bGracePending)
        return true;
    const int left = RecordView<VovObject>(record).m_rcBox.left;
    m_pClock->NextSlice(0);
    if (!writeTimeSlice(kSliceEvent, m_pClock->rSliceTime, left - pass.nMeasureX, pass.nYReference, 0))
        return false;
    pass.nEventX = left;
    return true;
}

// Writes one slice for a whole grace group together with its main chord. The first grace chord
// does the work; later ones find bGracePending set and return.
bool CNiffExport::writeGraceSlice(StaffPass& pass, std::size_t at)
{
    if (pass.bGracePending)
        return true;
    // The grace group: its chords up to the main chord, which the group's
    // slice serves, and the nominal values of their stems.
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    // The first grace chord's left edge serves when a barline or the stave's end comes before a
    // main chord. Otherwise the main chord's edge replaces it below.
    int x = RecordView<VovObject>(records[at]).m_rcBox.left;
    CRational sum(0, 1);
    CRational main;
    bool hasMain = false;
    pass.nGraceCount = 0;
    for (std::size_t i = at; i < records.size(); ++i) {
        const std::uint32_t tag = tagOf(records[i]);
        if (tag == ObjTag("barl"))
            break;
        if (tag == ObjTag("grcn")) {
            ++pass.nGraceCount;
        } else if (tag == ObjTag("vrte")) {
            x = RecordView<VovObject>(records[i]).m_rcBox.left;
            // The first stem after the main chord gives its duration, dots included. The search
            // stops at the barline, so a stem of the next measure is never taken.
            for (std::size_t j = i + 1; j < records.size() && tagOf(records[j]) != ObjTag("barl"); ++j)
                if (tagOf(records[j]) == ObjTag("stem")) {
                    main = GetEventDuration(valueOf(records[j]), m_pClock->rMeasureLength);
                    hasMain = true;
                    break;
                }
            break;
        } else if (tag == ObjTag("stem")) {
            NiffEventValue nominal = valueOf(records[i]);
            // Grace stems count without their dots. Two of 1/16 add up to 1/8, whether dotted or
            // not.
            nominal.nDots = 0;
            const CRational value = GetEventDuration(nominal, m_pClock->rMeasureLength);
            if (!sum.Add(value.Num(), value.Den()))
                return false;
        }
    }
    // The scale is worked out from the main chord's duration and the nominal sum, or from the sum
    // alone when there is no main chord. The offset starts at zero for each group.
    pass.rGraceScale = NiffGraceScale(hasMain ? &main : nullptr, sum);
    pass.rGraceOffset = CRational(0, 1);
    m_pClock->NextSlice(0);
    if (!writeTimeSlice(kSliceEvent, m_pClock->rSliceTime, x - pass.nMeasureX, pass.nYReference, 0))
        return false;
    pass.nEventX = x;
    // Stays set until the main chord has been handled or a barline comes.
    pass.bGracePending = true;
    return true;
}

bool CNiffExport::writeKeyCancel(const StaffPass& pass, const std::uint8_t* clef)
{
    CNiffKeySignature* key = m_pForm->NewKeySignature(nullptr);
    CNiffTagOf<4>* place = key != nullptr ? m_pForm->AddAbsolutePlacement(key) : nullptr;
    if (place == nullptr)
        return false;
    // The key in force, restated after the clef: a reader takes "keys" as
    // the key from here on, and a code of 0 would make the music after a
    // clef change C major.
    key->SetKeyCode(pass.pStaff != nullptr ? keyCodeOf(pass.pStaff->nMaster) : 0);
    // The key goes at the clef's right edge, counted from the last event, and one staff height up.
    // With the edge at 130, the event at 100 and a height of 40, that is (30, -40).
    place->SetShorts(RecordView<VovObject>(clef).m_rcBox.right - pass.nEventX, -pass.nYReference);
    return true;
}

// Adds a slice chunk with its start time and position. Callers give x relative to the measure's
// start, and 0 as ending for a slice that carries no ending tag.
bool CNiffExport::writeTimeSlice(int type, const CRational& start, int x, int y, int ending)
{
    CNiffTimeSlice* slice = m_pForm->NewTimeSlice(nullptr);
    if (slice == nullptr)
        return false;
    slice->SetType(type);
    if (!slice->SetStartTime(start.Num(), start.Den()))
        return false;
    CNiffTagOf<4>* place = m_pForm->AddAbsolutePlacement(slice);
    if (place == nullptr)
        return false;
    place->SetShorts(x, y);
    if (ending == 0)
        return true;
    CNiffTagOf<1>* tag = m_pForm->AddAlternateEnding(slice);
    if (tag == nullptr)
        return false;
    tag->SetByte(0, ending);
    return true;
}
