// Stems, chords, heads and multi-measure rests taken out, and the delete
// tool's undo bracket.

#include "editops/note_deletion.h"

#include "editops/chord_lookup.h"
#include "editops/chord_stepping.h"
#include "editops/clef_edits.h"
#include "editops/cross_staff_counts.h"
#include "editops/head_placement.h"
#include "editops/key_signatures.h"
#include "editops/measure_numbers.h"
#include "editops/score_bridges.h"
#include "editops/selected_stave.h"
#include "editops/span_markings.h"
#include "editops/stave_walks.h"
#include "editops/stem_group_records.h"
#include "editops/system_barlines.h"
#include "editops/system_stepping.h"
#include "editops/tie_pairs.h"
#include "editops/tie_states.h"
#include "editops/time_signatures.h"
#include "store/arpeggios.h"
#include "store/chord_group.h"
#include "store/midi_link.h"
#include "store/note_hit_test.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/undo_journal.h"

#include <vector>

namespace
{

constexpr std::uint8_t kDeletedMeasureRest = 0x80;
constexpr std::uint8_t kStemInArpeggio = 0x80;
constexpr int kVoiceBits = 0xBF;

void refreshDeletion(ScoreContext* context, int offset)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiMeasure(context, 0, offset);
}

void refreshFromSystem(ScoreContext* context)
{
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiFrom(context, 0, GetStaveIndex(context, 0), GetSystemIndex(context, 0),
                              GetPageIndex(context, 0), GetScorePartIndex(context, 0));
}

void lowerVoiceCount(ScoreContext* context, int voice)
{
    const int v = voice & kVoiceBits;
    StaveHeader* header = GetStaveHeader(context, 0);
    if (header != nullptr && v < 4 && header->m_anVoiceStems[v] != 0)
        --header->m_anVoiceStems[v];
}

// The multi-measure rest chord of the measure at stave x: the record at or
// right of x, or the one two records before it; -1 when it is none.
int measureRestChord(ScoreContext* context, int x)
{
    SelectedStave s;
    if (!s.Open(context, 0) || SeekObjectAtX(context, 0, x) == nullptr)
        return -1;
    const int at = GetObjectOffset(context, 0);
    int chord = at;
    if (!s.Is(at, "vrte")) {
        std::vector<int> offsets;
        for (int o = 0; o < at && s.RecordAt(o) != nullptr; o += s.RecordAt(o)[4])
            offsets.push_back(o);
        chord = offsets.size() >= 2 ? offsets[offsets.size() - 2] : -1;
    }
    const int stem = chord + (s.Is(chord, "vrte") ? s.RecordAt(chord)[4] : 0);
    if (!s.Is(chord, "vrte") || !s.Is(stem, "stem") ||
        (s.RecordAt(stem)[16] & kDeletedMeasureRest) == 0)
        return -1;
    return chord;
}

// The centre of the slur next to the place of a deleted chord, when the
// chord-level record after that slur is its end: the slur then has nothing
// left under it.
void removeEmptiedSlur(ScoreContext* context, int place)
{
    SelectedStave s;
    const SRect* rect = GetStaveRect(context, 0);
    if (rect == nullptr || !s.Open(context, 0))
        return;
    int previous = -1;
    FirstObject(context, 0);
    for (int at = 0; at >= 0 && at < place; at = NextChordOffset(context, 0))
        previous = at;
    const int slur = s.Is(previous, "slur") ? previous : s.Is(place, "slur") ? place : -1;
    if (slur < 0)
        return;
    const int after = slur + s.RecordAt(slur)[4];
    if (!s.Is(after, "slu-"))
        return;
    const SRect box = reinterpret_cast<const VovObject*>(s.RecordAt(slur))->m_rcBox;
    const auto cx = static_cast<std::int16_t>((box.left + box.right) / 2 + rect->left);
    const auto cy = static_cast<std::int16_t>((box.top + box.bottom) / 2 + rect->top);
    RemoveMarking(context, SRect{cx, cy, cx, cy}, OT_SLUR, 0);
}

// The first chord of the stave whose first stem's beam record has the id.
int firstChordOfBeam(ScoreContext* context, int id)
{
    SelectedStave s;
    if (!s.Open(context, 0))
        return 0;
    for (int at = 0; at < s.Last() && s.RecordAt(at) != nullptr;
         at += GetChordSize(s.RecordAt(at), s.Available(at))) {
        if (!s.IsChord(at))
            continue;
        SetChordStemNote(context, 0, at, 0, 0);
        if (EnterChord(context, 0, kStepFirst) < 0)
            continue;
        const int beam = FindStemBeam(context, 0);
        if (beam >= 0 && GetStemGroupId(context, 0, beam) == id)
            return at;
    }
    return 0;
}

void layoutChordAgain(ScoreContext* context, int chord)
{
    if (IScoreHost* host = FindScoreHostOfContext(context))
        host->LayoutNoteColumn(chord, 1, 0, 0);
}

ScoreHeader* headerOf(ScoreContext* context)
{
    const IScoreHost* host = FindScoreHostOfContext(context);
    return host != nullptr ? host->GetHeader() : FindHeaderOfVersion(context);
}

} // namespace

int ChangeMeasureRestAt(ScoreContext* context, SPoint page, int restCode, bool remove)
{
    const SRect* staff = GetStaveRect(context, 0);
    if (staff == nullptr)
        return -1;
    const int x = page.x - staff->left;
    const int staves = GetStaveCount(context, 0);
    std::vector<int> chords;
    for (int i = 0; i < staves; ++i) {
        const int chord = SelectStave(context, 0, i) != 0 ? measureRestChord(context, x) : -1;
        if (chord < 0) {
            SelectStave(context, 0, 0);
            return -1;
        }
        chords.push_back(chord);
    }
    for (int i = 0; i < staves; ++i) {
        SelectStave(context, 0, i);
        SelectedStave s;
        s.Open(context, 0);
        const int chord = chords[static_cast<std::size_t>(i)];
        std::uint8_t* stem = s.RecordAt(chord + s.RecordAt(chord)[4]);
        if (remove) {
            lowerVoiceCount(context, StemView(stem).m_bVoice);
            GoToObject(context, 0, chord);
            DeleteObjectSpace(context, 0, GetChordSize(s.RecordAt(chord), s.Available(chord)));
            refreshDeletion(context, -chord);
        } else {
            StemView(stem).m_bValue = static_cast<std::uint8_t>(restCode);
            refreshDeletion(context, chord);
        }
    }
    SelectStave(context, 0, 0);
    RenumberMeasures(context, GetScorePartIndex(context, 0));
    SetChordStemNote(context, 0, chords.front(), 0, 0);
    return chords.front();
}

int DeleteStemAt(ScoreContext* context, SPoint page, int restCode, bool note, bool grace,
                 bool fullRefresh)
{
    if ((restCode & kDeletedMeasureRest) != 0)
        return ChangeMeasureRestAt(context, page, restCode, true) < 0 ? -1 : 0;
    if (CheckNoMeasureRestAt(context, page) < 0)
        return -1;
    int stem = FindChordAtPoint(context, 0, page);
    SelectedStave s;
    if (stem < 0 || !s.Open(context, 0))
        return -1;
    int chord = s.Slot().m_nChord;
    if (!s.Is(chord, grace ? "grcn" : "vrte") || !s.Is(stem, "stem"))
        return -1;
    const std::uint8_t shape = s.RecordAt(stem)[18];
    if (note ? shape == 0 : shape != 0)
        return -1;
    const int voice = s.RecordAt(stem)[19];
    const bool glissando = s.RecordAt(stem)[28] != 0;
    const bool inArpeggio = (s.RecordAt(stem)[27] & kStemInArpeggio) != 0;
    const bool beamed = (shape & kStemBeamed) != 0;
    int group = -1;
    if (beamed) {
        SetChordStemNote(context, 0, chord, stem, 0);
        const int beam = FindStemBeam(context, 0);
        group = beam >= 0 ? GetStemGroupId(context, 0, beam) : -1;
    }

    int noteOffset = 0;
    RemoveTiePairs(context, TieIdsOfHeads(context, stem, -1), chord, stem, noteOffset);
    s.Open(context, 0);
    if (!s.Is(chord, grace ? "grcn" : "vrte") || !s.Is(stem, "stem"))
        return -1;
    const int arpeggio = s.Is(chord + s.RecordAt(chord)[4], "arpg") ? chord + s.RecordAt(chord)[4]
                                                                     : -1;
    int result = chord;
    if ((s.RecordAt(chord)[16] & 0x0F) > 1) {
        --s.RecordAt(chord)[16];
        RemoveGlissandoAt(context, 0, stem);
        GoToObject(context, 0, stem);
        DeleteObjectSpace(context, 0, StemGroupSize(s.RecordAt(stem), s.Available(stem)));
        SetChordStemNote(context, 0, chord, 0, 0);
        EnterChord(context, 0, kStepFirst);
        if (inArpeggio)
            layoutChordAgain(context, chord);
    } else {
        if (arpeggio >= 0) {
            if (IScoreHost* host = FindScoreHostOfContext(context)) {
                GoToObject(context, 0, arpeggio);
                SplitArpeggioAtCurrent(host, 0);
            }
        }
        RemoveGlissandoAt(context, 0, stem);
        s.Open(context, 0);
        GoToObject(context, 0, chord);
        DeleteObjectSpace(context, 0, GetChordSize(s.RecordAt(chord), s.Available(chord)));
        result = 0;
        removeEmptiedSlur(context, chord);
    }
    lowerVoiceCount(context, voice);
    if (beamed && group >= 0)
        result = firstChordOfBeam(context, group);
    if (fullRefresh || glissando)
        refreshFromSystem(context);
    else
        refreshDeletion(context, result > 0 ? result : -chord);
    return result;
}

int DeleteNoteHeadAt(ScoreContext* context, SPoint page)
{
    int stem = FindChordAtPoint(context, 0, page);
    SelectedStave s;
    if (stem < 0 || !s.Open(context, 0))
        return -1;
    int chord = s.Slot().m_nChord;
    if (!s.IsChord(chord) || !s.Is(stem, "stem"))
        return -1;
    const StemRecord& record = *reinterpret_cast<const StemRecord*>(s.RecordAt(stem));
    const int heads = StemNoteCount(record);
    if (heads < 2)
        return DeleteStemAt(context, page, record.m_bValue, heads > 0, s.Is(chord, "grcn"),
                            false);
    int note = HitTestNote(context, 0, page.x, page.y);
    if (note < 0 || !s.Is(note, "not~"))
        return -1;
    const std::uint8_t placement = s.RecordAt(note)[10];
    AdjustCrossStaffCount(context, 0, placement, placement & ~0x30);
    RemoveTiePairs(context, TieIdsOfHeads(context, stem, note), chord, stem, note);
    s.Open(context, 0);
    if (!s.Is(note, "not~"))
        return -1;
    GoToObject(context, 0, note);
    if (DeleteObjectSpace(context, 0, NoteSizeWithTies(s.RecordAt(note), s.Available(note))) ==
        nullptr)
        return -1;
    s.RecordAt(stem)[18] -= 0x10;
    SetChordStemNote(context, 0, chord, stem, 0);
    PlaceNoteHeads(context, 0);
    refreshDeletion(context, chord);
    return chord;
}

namespace
{

// Deletes the stem under the point as a note, a rest or a grace note: the
// first of the three that the stem at `stem` of the chord at `chord` can be
// (each of the others would be refused).
int deleteAnyStem(ScoreContext* context, SPoint page, int chord, int stem)
{
    SelectedStave s;
    if (!s.Open(context, 0) || !s.Is(stem, "stem"))
        return -1;
    if (s.Is(chord, "grcn"))
        return DeleteStemAt(context, page, 4, true, true, false);
    return DeleteStemAt(context, page, 4, s.RecordAt(stem)[18] != 0, false, false);
}

void journalBefore(ScoreHeader* header, int kind)
{
    SetUndoGate(header, 1);
    JournalEdit(header, kind);
    SetUndoGate(header, 0);
}

void journalAfter(ScoreHeader* header, int kind)
{
    SetUndoGate(header, 1);
    if (kind == kDeleteJournalStave)
        JournalCurrentStave(header);
    else
        JournalStaveOrSystem(header, kind);
    SetUndoGate(header, 0);
}

int deleteChordStemAt(ScoreContext* context, SPoint page, int stem, int chord)
{
    ScoreHeader* header = headerOf(context);
    IScoreHost* host = FindScoreHostOfContext(context);
    const int glissando = MinGlissandoPartnerCode(context, 0);
    const bool arpeggio = host != nullptr && IsChordInCrossStaveArpeggio(host, 0, chord) != 0;
    SelectedStave s;
    s.Open(context, 0);
    const int first = chord + ChordStemsStart(s.RecordAt(chord), s.Available(chord));
    if (s.Is(first, "stem") && (s.RecordAt(first)[16] & kDeletedMeasureRest) != 0) {
        journalBefore(header, kDeleteJournalSystem);
        const int result = DeleteStemAt(context, page, s.RecordAt(first)[16], false, false, false);
        journalAfter(header, kDeleteJournalSystem);
        return result < 0 ? -1 : 0;
    }
    int kind = GetStemTieState(s.RecordAt(stem));
    if (kind == kTieEndOnly) {
        CursorMark mark{};
        SaveCursor(context, 0, mark);
        if (StepSystem(context, 0, -1) != 0)
            journalBefore(header, kDeleteJournalStaveGroup);
        RestoreCursor(context, 0, mark);
        kind = kDeleteJournalStaveGroup;
    } else {
        if (kind == kNoTie && arpeggio)
            kind = kDeleteJournalSystem;
        if ((glissando > 0 && glissando < 256) || kind == kTieBoth)
            kind = kDeleteJournalScore;
        if (kind == kDeleteJournalScore)
            JournalScoreSnapshot(header);
        else
            journalBefore(header, kind);
    }
    const int result = deleteAnyStem(context, page, chord, stem);
    if (kind == kDeleteJournalScore)
        JournalScoreSnapshot(header);
    else
        journalAfter(header, kind);
    if (result > 0)
        layoutChordAgain(context, result);
    const int low = result < 0 ? 0xFFFF : 0;
    if (glissando == 0)
        return result < 0 ? -1 : 0;
    return static_cast<int>((static_cast<unsigned>(ScorePassAtLevel(context, 32)) << 16) |
                            static_cast<unsigned>(low));
}

} // namespace

int DeleteAtPoint(ScoreContext* context, SPoint page)
{
    const SRect* staff = GetStaveRect(context, 0);
    if (staff == nullptr)
        return -1;
    const int stem = FindChordAtPoint(context, 0, page);
    if (stem >= 0) {
        SelectedStave s;
        s.Open(context, 0);
        const int chord = s.Slot().m_nChord;
        if (s.IsChord(chord))
            return deleteChordStemAt(context, page, stem, chord);
    }
    const SPoint point{page.x - staff->left, page.y - staff->top};
    const std::uint8_t* record = FindObjectAtPoint(context, 0, point);
    if (record == nullptr)
        return -1;
    const int type = GetObjectType(record);
    ScoreHeader* header = headerOf(context);
    const auto bracket = [&](int kind, auto remove) {
        journalBefore(header, kind);
        const int result = remove();
        journalAfter(header, kind);
        return result;
    };
    switch (type) {
    case OT_BARL:
        return bracket(kDeleteJournalSystem, [&] { return DeleteBarlineAt(context, page); });
    case OT_KYSG:
        return bracket(kDeleteJournalSystem,
                       [&] { return DeleteKeySignatureInSystem(context, page); });
    case OT_TMSG:
        return bracket(kDeleteJournalSystem,
                       [&] { return DeleteTimeSignatureInSystem(context, page); });
    case OT_CLEF:
        return bracket(kDeleteJournalStave, [&] { return DeleteClefAt(context, page); });
    case OT_TUPL:
        return bracket(kDeleteJournalStave, [&] { return DeleteTupletAt(context, page); });
    case OT_DYNS:
        return bracket(kDeleteJournalStave, [&] { return DeleteDynamicsAt(context, page); });
    case OT_TEMP:
        return bracket(kDeleteJournalStave, [&] { return DeleteTempoAt(context, page); });
    case OT_REPE:
        return bracket(kDeleteJournalStave, [&] { return DeleteRepeatAt(context, page); });
    case OT_TEMK:
        return bracket(kDeleteJournalStave, [&] { return DeleteTempoMarkAt(context, page); });
    default:
        break;
    }
    // Octave lines (27, 28) are not taken by the delete tool.
    const bool marking = (type >= OT_TRIL && type <= OT_DYNA_END) || type == OT_REPT;
    if (!marking)
        return -1;
    const SRect area{static_cast<std::int16_t>(page.x), static_cast<std::int16_t>(page.y),
                     static_cast<std::int16_t>(page.x), static_cast<std::int16_t>(page.y)};
    return bracket(kDeleteJournalStave, [&] { return RemoveMarking(context, area, type, 0); });
}
