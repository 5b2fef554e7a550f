// Flip Stem and Beam Notes over the selection, and the re-layout of a
// stave's marked chords.

#include "notation_tools/stem_commands.h"

#include "editops/beam_stems.h"
#include "editops/head_placement.h"
#include "layout/beam_group_layout.h"
#include "layout/note_column_layout.h"
#include "layout/row_kinds.h"
#include "layout/selected_staves.h"
#include "layout/stave_records.h"
#include "notation_tools/beam_repair.h"
#include "notation_tools/beam_runs.h"
#include "notation_tools/slur_list.h"
#include "notation_tools/stave_edits.h"
#include "store/beam_groups.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/stem_cursor.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace
{

// Byte 29's bit: the beam lies on the other side of the stem.
constexpr std::uint8_t kBeamOtherSide = 0x08;
// The column layout of a chord whose stems changed.
constexpr int kColumnAgain = 1;

// With systemSelected true the record's own flag no longer matters. Passing false, as the slur
// pass of flipStave does, asks for the mark on the record alone.
bool isSelected(const std::uint8_t* record, bool systemSelected)
{
    return systemSelected || (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
}

// The reference points into the stave's bytes, so it holds only while the records stay put; fetch
// it again by offset after a layout. The offset must be that of a stem, as neither null nor the
// tag is checked.
StemRecord& stemAt(CScore& score, int offset)
{
    return *reinterpret_cast<StemRecord*>(StaveBytes(score, 0, offset));
}

// The "beam" or "bea~" after the stem, before the next stem or chord; -1
// when none.
int beamRecordAfter(CScore& score, int stem)
{
    int found = -1;
    bool first = true;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        // The walk starts at the head of the stave, so everything up to and including the stem
        // itself is passed over.
        if (at <= stem)
            return true;
        if (!first && (IsTag(record, "stem") || IsChordTag(record)))
            return false;
        first = false;
        if (IsTag(record, "beam") || IsTag(record, "bea~")) {
            found = at;
            return false;
        }
        return !IsTag(record, "stem") && !IsChordTag(record) && !IsTag(record, "send");
    });
    return found;
}

// The member count of the group of the stem's beam record.
int groupMembers(CScore& score, int beamRecord)
{
    const int id = GetObjectGroupId(StaveBytes(score, 0, beamRecord));
    int members = 0;
    // The count is read from a "beam" record only. When the stem's own beam record is a "bea~",
    // the walk finds the "beam" of the same id elsewhere in the stave. With none the answer is 0,
    // which flipStave treats like a group too small to have a beam.
    ForEachStaveRecord(score, 0, [&](int, std::uint8_t* record) {
        if (IsTag(record, "beam") && GetObjectGroupId(record) == id) {
            members = BeamView(record).m_bStems;
            return false;
        }
        return true;
    });
    return members;
}

// Works in passes: collect the stems, turn each one, lay out their beam groups, then their chords,
// then the slurs, and last refresh the MIDI. The slurs come after the chords because they are fed
// the chords' new boxes. `failed` is set here but not cleared, so one flag gathers the failures of
// several staves.
int flipStave(CScore& score, bool systemSelected, bool& failed)
{
    // The offsets are gathered before anything is turned, so the walk does not run over records
    // being edited. The loop below uses them as they were found and so relies on FlipStem leaving
    // the records in place.
    std::vector<int> stems;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (IsTag(record, "stem") && isSelected(record, systemSelected) &&
            StemNoteCount(StemView(record)) > 0 &&
            (StemView(record).m_bShape & (kStemUp | kStemDown)) != 0)
            stems.push_back(at);
        return true;
    });
    ScoreContext* context = score.GetContext();
    std::set<int> chords;
    // One stem of each beam group turned; the groups are laid out once all
    // their stems turned, as a layout may turn a group's stems itself.
    std::map<int, int> groups;
    for (const int stem : stems) {
        CStemCursor cursor(&score, 0, stem);
        // A stem that did not turn keeps its beam side and adds neither its group nor its chord to
        // the layouts.
        if (cursor.FlipStem(0) == 0)
            continue;
        StemRecord& record = stemAt(score, stem);
        const int beam = (record.m_bShape & kStemBeamed) != 0 ? beamRecordAfter(score, stem) : -1;
        // A lone stem has no beam to lie on the other side, so its bit is cleared. In a group of
        // two or more the bit is toggled, so turning the same stem twice brings it back: 0x08,
        // 0x00, 0x08.
        if (beam < 0 || groupMembers(score, beam) < 2) {
            record.m_bBeamSide = static_cast<std::uint8_t>(record.m_bBeamSide & ~kBeamOtherSide);
        } else {
            record.m_bBeamSide ^= kBeamOtherSide;
            // emplace keeps the first stem entered for an id; further turned stems of the same
            // group change nothing.
            groups.emplace(GetObjectGroupId(StaveBytes(score, 0, beam)), stem);
        }
        chords.insert(FindChordOfStem(context, 0, stem));
    }
    for (const auto& [id, stem] : groups) {
        const bool up = (stemAt(score, stem).m_bShape & kStemUp) != 0;
        const CCursorKeep keep(score, 0);
        if (LayoutBeamGroup(score, stem, up ? kBeamLayoutFlipDown : kBeamLayoutFlipUp, 0) < 0)
            failed = true;
    }
    // The set names a chord once even when two of its stems turned. A negative entry is a stem for
    // which no chord was found, and it is skipped.
    for (const int chord : chords) {
        if (chord >= 0 && LayoutNoteColumn(score, chord, 0, 0, 0) < 0)
            failed = true;
    }
    if (chords.empty())
        return 0;
    // The slurs over a turned chord, or over a marked one, follow it.
    CSlurList slurs(SlurSideRule::FromFirstChord);
    // Chords, slur starts and slur ends are handed over in stave order, unturned chords included,
    // each with its flag. RelayoutFlagged comes after the walk, when both ends of the slurs have
    // been seen.
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (IsChordTag(record))
            slurs.Chord(BoxOf(*reinterpret_cast<const VovObject*>(record)),
                        chords.count(at) != 0 || isSelected(record, false));
        else if (IsTag(record, "slur"))
            slurs.Open(at, record);
        else if (IsTag(record, "slu-"))
            slurs.Close(at, record);
        return true;
    });
    if (slurs.RelayoutFlagged(score) < 0)
        failed = true;
    RefreshStaveMidi(score);
    return static_cast<int>(stems.size());
}

// Every stem of a group that holds a selected stem goes back to a plain one,
// its group's records with it.
void removeBeamsOfSelected(CScore& score, bool systemSelected)
{
    std::set<int> groups;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (IsTag(record, "stem") && isSelected(record, systemSelected) &&
            (StemView(record).m_bShape & kStemBeamed) != 0) {
            const int beam = beamRecordAfter(score, at);
            if (beam >= 0)
                groups.insert(GetObjectGroupId(StaveBytes(score, 0, beam)));
        }
        return true;
    });
    // Each removal moves the records after it: the walk starts again.
    for (bool removed = true; removed && !groups.empty();) {
        // The loop ends when no beamed stem of the collected groups is left. It also ends when
        // UnbeamStem answers 0 or less, so a removal that fails cannot repeat without end.
        removed = false;
        int target = -1;
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            if (!IsTag(record, "stem") || (StemView(record).m_bShape & kStemBeamed) == 0)
                return true;
            const int beam = beamRecordAfter(score, at);
            if (beam >= 0 && groups.count(GetObjectGroupId(StaveBytes(score, 0, beam))) != 0) {
                target = at;
                return false;
            }
            return true;
        });
        if (target >= 0)
            removed = UnbeamStem(score, 0, target) > 0;
    }
}

// The runs of the stave's selected beamable stems, ordinary and grace apart.
std::vector<BeamRun> beamRuns(CScore& score, bool systemSelected)
{
    std::vector<BeamRun> runs;
    // Slot 0 gathers the ordinary stems and slot 1 the grace stems. Both stay open side by side,
    // so grace notes standing between ordinary eighths do not cut the ordinary run.
    BeamRun slots[2];
    bool grace = false;
    bool barlinePassed = false;
    const auto close = [&](BeamRun& run, bool atBarline) {
        run.bEndsAtSelectedBarline = atBarline;
        // An empty run is dropped, so every run in the result has a first stem; the sort below
        // depends on it.
        if (!run.stems.empty())
            runs.push_back(run);
        run = {};
    };
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        // Stems follow their chord in the stave, so the latest chord's tag decides the slot of the
        // stems after it.
        if (IsChordTag(record))
            grace = IsTag(record, "grcn");
        else if (IsTag(record, "barl") && isSelected(record, systemSelected)) {
            // With eighths A B, a selected barline, then C D, this closes {A, B} as ending at the
            // barline, and C later opens the next run with its barlinePassed flag set.
            close(slots[0], true);
            close(slots[1], true);
            barlinePassed = true;
        } else if (IsTag(record, "send")) {
            return false;
        } else if (IsTag(record, "stem") && isSelected(record, systemSelected) &&
                   StemNoteCount(StemView(record)) > 0) {
            BeamRun& slot = slots[grace ? 1 : 0];
            // A stem of no beams ends its slot's run without joining it. It also uses up
            // barlinePassed, so an eighth after it is not taken as following the barline.
            if (StemBeamCount(record) == 0)
                close(slot, false);
            else
                slot.stems.push_back({at, barlinePassed});
            barlinePassed = false;
        }
        return true;
    });
    close(slots[0], false);
    close(slots[1], false);
    // Runs are stored in the order they close, not the order they start. At the end of the stave
    // the ordinary run is stored first even if the open grace run began earlier, so sorting by
    // first offset restores stave order.
    std::sort(runs.begin(), runs.end(), [](const BeamRun& a, const BeamRun& b) {
        return a.stems.front().nOffset < b.stems.front().nOffset;
    });
    return runs;
}

int beamStave(CScore& score, bool systemSelected, bool& failed)
{
    std::vector<BeamRun> runs;
    int groups = 0;
    {
        // The pause lasts only for this block and is over before RefreshStaveMidi below. Inside it
        // the order matters: removing beams moves records, so the runs, which hold offsets, are
        // gathered afterwards.
        const CMidiSyncPause paused;
        removeBeamsOfSelected(score, systemSelected);
        runs = beamRuns(score, systemSelected);
        groups = BeamEachRun(score, runs, failed);
    }
    if (groups > 0) {
        RefreshStaveMidi(score);
        RepairBeams(score);
        if (CheckVoiceDurations(score, systemSelected, kColumnAgain) < 0)
            failed = true;
    }
    return groups;
}

} // namespace

int FlipSelectedStems(CScore& score)
{
    bool failed = false;
    int flipped = 0;
    // The callback answers true even after a failure, so the remaining staves are still worked on.
    // The -1 is given at the end, and nothing here takes back what was already turned.
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        flipped += flipStave(score, systemSelected, failed);
        return true;
    });
    return whole && !failed ? flipped : -1;
}

int BeamSelectedNotes(CScore& score)
{
    bool failed = false;
    int groups = 0;
    // The -1 can also come from the layout after the beaming, since beamStave sets `failed` when
    // CheckVoiceDurations fails; the groups made by then remain.
    const bool whole = ForEachSelectedStave(score, [&](bool systemSelected) {
        groups += beamStave(score, systemSelected, failed);
        return true;
    });
    return whole && !failed ? groups : -1;
}

int CheckVoiceDurations(CScore& score, bool forced, int mode)
{
    CSlurList slurs(SlurSideRule::FromCurve);
    int laid = 0;
    // A layout may move the records after its chord: each step reads the
    // stave again from the offset reached.
    for (int at = 0;;) {
        std::uint8_t* record = StaveBytes(score, 0, at);
        if (record == nullptr || IsTag(record, "send"))
            break;
        if (IsChordTag(record)) {
            const bool relay = forced || (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
            if (relay) {
                // A failure leaves at once: later chords are not laid out and no slur is relaid.
                if (LayoutNoteColumn(score, at, mode, 0, 0) < 0)
                    return -1;
                ++laid;
                // The old pointer may be stale after the layout. Reading again gives the slur list
                // the chord's new box and the step below the record's present size.
                record = StaveBytes(score, 0, at);
            }
            // A chord that was not laid out is entered too, with false.
            slurs.Chord(BoxOf(*reinterpret_cast<const VovObject*>(record)), relay);
        } else if (IsTag(record, "slur")) {
            slurs.Open(at, record);
        } else if (IsTag(record, "slu-")) {
            slurs.Close(at, record);
        }
        at += RecordSizeOf(record);
    }
    return slurs.RelayoutFlagged(score) < 0 ? -1 : laid;
}

int SetStemDirection(CScore& score, int cursor, int stem, bool up)
{
    std::uint8_t* bytes = StaveBytes(score, cursor, stem);
    if (bytes == nullptr || !IsTag(bytes, "stem"))
        return 1;
    StemRecord& record = *reinterpret_cast<StemRecord*>(bytes);
    const std::uint8_t wanted = up ? kStemUp : kStemDown;
    const std::uint8_t other = up ? kStemDown : kStemUp;
    // This one test covers both cases to leave alone, a stem without a direction and one already
    // pointing the wanted way.
    if ((record.m_bShape & other) == 0)
        return 1;
    // Only the direction bits change, and they change before the heads are placed, since the heads
    // depend on them. If no chord is found below, the new direction stays without a layout.
    record.m_bShape = static_cast<std::uint8_t>((record.m_bShape & ~other) | wanted);
    ScoreContext* context = score.GetContext();
    const int chord = FindChordOfStem(context, cursor, stem);
    if (chord < 0)
        return 1;
    // PlaceNoteHeads is given no chord or stem, only the cursor, so the cursor has to be set on
    // them first.
    SetChordStemNote(context, cursor, chord, stem, -1);
    PlaceNoteHeads(context, cursor);
    LayoutNoteColumn(score, chord, kColumnAgain, cursor, 0);
    return 1;
}
