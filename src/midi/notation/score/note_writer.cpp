#include "midi/notation/score/note_writer.h"

#include "editops/note_insertion.h"
#include "editops/note_voices.h"
#include "editops/stem_group_records.h"
#include "layout/note_column_layout.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/pitch_spelling.h"
#include "midi/notation/score/written_score.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace
{

// Keys above the middle staff line: B4 on the treble staff, D3 on the bass
// staff; a lone unbeamed note above it gets its stem down.
constexpr int kTrebleMiddleKey = 71;
constexpr int kBassMiddleKey = 50;
// Staff position of the top staff line.
constexpr int kTopLinePosition = 136;
// A voice byte written with this bit names its voice explicitly.
constexpr int kExplicitVoice = 0x40;
// A triplet bracket: 3 in the time of 2, reaching 10 units right of the
// last stem and 50 below the stems.
constexpr int kTupletActual = 3;
constexpr int kTupletNormal = 2;
constexpr int kBracketRightReach = 10;
constexpr int kBracketDownReach = 50;
// How far the first chord of a measure is moved right, at most, to clear
// the measure's left edge.
constexpr int kMaxClearingSteps = 4096;

// The staff x of an item's start between the measure's left x and its
// right barline.
int itemX(const MidiToVovContext& ctx, int start)
{
    const int left = ctx.measureLeftX[static_cast<std::size_t>(ctx.measureIndex)];
    const int right = ctx.measureRightX[static_cast<std::size_t>(ctx.measureIndex)];
    const std::int64_t span = std::int64_t{ctx.rangeEnd} - ctx.rangeStart;
    if (span <= 0)
        return left;
    return left + static_cast<int>(std::int64_t{right - left} * (start - ctx.rangeStart) / span);
}

StemRecord* currentStem(ScoreContext* context)
{
    const int offset = GetCurrentStem(context, kConvCursor);
    std::uint8_t* stream = GetObjectStream(context, kConvCursor);
    return offset > 0 && stream != nullptr ? &StemView(stream + offset) : nullptr;
}

// The lyric's verses as the chord keeps them: one line each, with its flag.
std::string lyricText(const std::vector<LyricSyllable>& syllables)
{
    CFormattedText text;
    for (const LyricSyllable& syllable : syllables)
        text.AppendLine(syllable.text.c_str(), syllable.flag);
    return text.GetText();
}

// The head the store just put at the context's cursor y on the current
// stem: the stem's note at that staff position (the top line is position
// 136, one step a position), made the current note of cursor 0.
NoteRecord* findWrittenNote(const MidiToVovContext& ctx)
{
    ScoreContext* context = ctx.context;
    const int chord = GetCurrentChord(context, kConvCursor);
    const int stem = GetCurrentStem(context, kConvCursor);
    if (chord <= 0 || stem <= 0 || ctx.stepHeight <= 0)
        return nullptr;
    const int position = kTopLinePosition - ctx.cursorY / ctx.stepHeight;
    GoToObject(context, kConvCursor, stem);
    int found = -1;
    for (std::uint8_t* object = NextObject(context, kConvCursor); object != nullptr;
         object = NextObject(context, kConvCursor)) {
        const int type = GetObjectType(object);
        if (type == OT_STEM || type == OT_VRTE || type == OT_GRCN)
            break;
        if (type == OT_NOTE && NoteView(object).m_bPosition == position) {
            found = GetObjectOffset(context, kConvCursor);
            break;
        }
    }
    SetChordStemNote(context, kConvCursor, chord, stem, found);
    return found > 0 ? &NoteView(GetObjectStream(context, kConvCursor) + found) : nullptr;
}

// A written note's velocity, accidental and link to the next note.
void writeNoteBytes(const MidiToVovContext& ctx, const CConvItem& item, int accidental)
{
    NoteRecord* note = findWrittenNote(ctx);
    if (note == nullptr)
        return;
    note->m_bVelocity = item.velocity;
    note->m_bVelocityCopy = item.velocity;
    if (accidental != kAccidentalNone)
        note->m_bAccidental = static_cast<std::uint8_t>(accidental);
    note->m_bTies = 0;
    if ((item.tieFlags & kTieToNext) == 0)
        return;
    const StemRecord* stem = currentStem(ctx.context);
    note->m_bTies =
        stem != nullptr && (stem->m_bShape & kStemUp) != 0 ? kNoteLinkedStemUp : kNoteLinked;
}

// The triplet count of a measure: the chord heads with the triplet flag
// written one after the other, the first stem's box kept.
struct TripletRun {
    int count = 0;
    std::array<int, 3> values{};
    std::array<int, 3> dots{};
    SRect firstBox{};
    // The next chord written gets no left beam: the beam ended with a
    // bracket.
    bool cutNextBeam = false;
};

// Counts a written chord head; brackets two or three triplets that make one
// group. `stem` is the stem just written.
void countTriplet(MidiToVovContext& ctx, TripletRun& run, const CConvItem& item, StemRecord& stem)
{
    if (item.triplet == 0) {
        run.count = 0;
        return;
    }
    if (run.count == 0)
        run.firstBox = stem.m_Header.m_rcBox;
    run.values[static_cast<std::size_t>(run.count)] = item.valueCode;
    run.dots[static_cast<std::size_t>(run.count)] = item.dots;
    ++run.count;
    bool bracket = false;
    if (run.count == 2) {
        bracket = run.dots[0] == run.dots[1] &&
                  (run.values[0] == run.values[1] >> 1 || run.values[1] == run.values[0] >> 1);
    } else if (run.count == 3) {
        bracket = run.values[0] == run.values[1] && run.values[1] == run.values[2] &&
                  run.dots[0] == run.dots[1] && run.dots[1] == run.dots[2];
        if (!bracket)
            run.count = 0;
    }
    if (!bracket)
        return;
    run.count = 0;
    const SRect page =
        TripletBracketRect(run.firstBox, stem.m_Header.m_rcBox,
                           {ToStoreUnit(ctx.staffOriginX), ToStoreUnit(ctx.staffOriginY)});
    InsertTupletOverRect(ctx.context, page, kTupletActual, kTupletNormal);
    // The bracket ends the beam: the last stem beams on to nothing.
    StemRecord* last = currentStem(ctx.context);
    if (last != nullptr && (last->m_bShape & kStemBeamed) != 0) {
        last->m_bBeams &= 0xF0;
        run.cutNextBeam = true;
    }
}

// Writes one item at the context's cursor; the chord's offset, or -1 when
// the store refused it.
int writeItem(MidiToVovContext& ctx, CConvItem& item, bool alone, TripletRun& run,
              CAccidentalTable& accidentals)
{
    ScoreContext* context = ctx.context;
    CScore& score = *ctx.score;
    int accidental = kAccidentalNone;
    int result = -1;
    if (item.IsNote()) {
        const PitchPlace place =
            PitchPosition(item.GetKey(), ctx.clef, ctx.stepHeight, ctx.spellingKey, accidentals);
        accidental = place.accidental;
        ctx.cursorY = ToStoreUnit(place.y);
        if (item.valueCode > 0) {
            NoteEntry entry;
            entry.m_bValue = static_cast<std::uint8_t>(item.valueCode);
            entry.m_bDots = static_cast<std::uint8_t>(item.dots);
            entry.m_bFlags = static_cast<std::uint8_t>(item.noteFlags & 0x0F);
            const int middle = ctx.clef == kClefBass ? kBassMiddleKey : kTrebleMiddleKey;
            if (alone && (item.noteFlags & kNoteBeamed) == 0 && item.GetKey() > middle)
                entry.m_bFlags =
                    static_cast<std::uint8_t>((entry.m_bFlags & ~kNoteStemUp) | kNoteStemDown);
            const int left = run.cutNextBeam ? 0 : item.beamLeft;
            entry.m_bBeams = static_cast<std::uint8_t>((left << 4) | (item.beamRight & 0x0F));
            entry.m_bBeamLink = (item.noteFlags & kNoteBeamed) != 0;
            run.cutNextBeam = false;
            result = InsertNoteAt(context,
                                  {ToStoreUnit(ctx.staffOriginX + ctx.cursorX),
                                   ToStoreUnit(ctx.staffOriginY + ctx.cursorY)},
                                  entry);
        } else {
            // An added head goes onto the stem just written: a cursor just
            // beside the stem's box is brought over it.
            if (const StemRecord* stem = currentStem(context)) {
                const SRect& box = stem->m_Header.m_rcBox;
                const int shift = (ctx.stepHeight + 1) / 2;
                if (ctx.cursorX >= box.right && ctx.cursorX - box.right < ctx.stepHeight)
                    ctx.cursorX = ToStoreUnit(ctx.cursorX - shift);
                else if (ctx.cursorX <= box.left && box.left - ctx.cursorX < ctx.stepHeight)
                    ctx.cursorX = ToStoreUnit(ctx.cursorX + shift);
            }
            result = AddNoteToChordAt(context,
                                      {ToStoreUnit(ctx.staffOriginX + ctx.cursorX),
                                       ToStoreUnit(ctx.staffOriginY + ctx.cursorY)},
                                      -item.valueCode);
        }
    } else {
        NoteEntry entry;
        entry.m_bValue = static_cast<std::uint8_t>(item.valueCode);
        entry.m_bDots = static_cast<std::uint8_t>(item.dots);
        entry.m_bNote = false;
        result = InsertNoteAt(context,
                              {ToStoreUnit(ctx.staffOriginX + ctx.cursorX),
                               ToStoreUnit(ctx.staffOriginY + ctx.cursorY)},
                              entry);
        ctx.cursorX = ToStoreUnit(ctx.cursorX + ctx.stepHeight);
    }
    if (result < 0)
        return -1;
    if (item.IsNote())
        writeNoteBytes(ctx, item, accidental);

    const int x = ctx.cursorX - (ctx.staffHeight + 2) / 4 - (ctx.staffHeight + 64) / 128 -
                  (ctx.staffHeight + 32) / 64;
    const int chord = PlaceChordAt(score, x, ctx.cursorY);
    if (chord < 0)
        return -1;
    if (item.lyric != nullptr && !item.lyric->empty()) {
        CChordCursor lyric(&score, kConvCursor, chord);
        lyric.SetLyric(lyricText(*item.lyric).c_str());
    }
    StemRecord* stem = currentStem(context);
    if (item.valueCode > 0 && stem != nullptr)
        ChangeNoteVoice(GetStaveHeader(context, kConvCursor), stem, item.voice | kExplicitVoice);
    if (ctx.tuplets != 0 && item.valueCode > 0 && stem != nullptr)
        countTriplet(ctx, run, item, *stem);
    return chord;
}

struct FirstChord {
    int chord = -1;
    int stem = -1;
    int y = 0;
};

// Moves the measure's first chord right until it clears the measure's left
// edge.
void clearMeasureStart(MidiToVovContext& ctx, const FirstChord& first)
{
    if (first.chord < 0)
        return;
    const int left = ctx.measureLeftX[static_cast<std::size_t>(ctx.measureIndex)];
    // The chord is placed by its stem's left edge; its own box reaches
    // further left by its accidentals, so the stem moves by what the box
    // still lacks until the box clears the edge (or stops moving).
    int previous = INT_MIN;
    for (int step = 0; step < kMaxClearingSteps; ++step) {
        std::uint8_t* stream = GetObjectStream(ctx.context, kConvCursor);
        if (stream == nullptr || first.stem <= 0)
            return;
        const int boxLeft = ChordView(stream + first.chord).m_Header.m_rcBox.left;
        if (boxLeft >= left || boxLeft <= previous)
            return;
        previous = boxLeft;
        const int x = StemView(stream + first.stem).m_Header.m_rcBox.left + (left - boxLeft);
        SetChordStemNote(ctx.context, kConvCursor, first.chord, first.stem, -1);
        PlaceChordAt(*ctx.score, x, first.y);
    }
}

} // namespace

SRect TripletBracketRect(const SRect& first, const SRect& last, SPoint origin)
{
    SRect page = first;
    page.right = last.right;
    page.left = ToStoreUnit(page.left + origin.x);
    page.right = ToStoreUnit(page.right + origin.x + kBracketRightReach);
    page.top = ToStoreUnit(page.top + origin.y);
    page.bottom = ToStoreUnit(page.bottom + origin.y + kBracketDownReach);
    return page;
}

int PlaceChordAt(CScore& score, int x, int y)
{
    ScoreContext* context = score.GetContext();
    const int chord = GetCurrentChord(context, kConvCursor);
    const int stem = GetCurrentStem(context, kConvCursor);
    std::uint8_t* stream = GetObjectStream(context, kConvCursor);
    if (chord <= 0 || stream == nullptr)
        return -1;
    auto moveTo = [&](VovObject& header) {
        SRect& box = header.m_rcBox;
        const int width = box.right - box.left;
        const int height = box.bottom - box.top;
        box.left = ToStoreUnit(x);
        box.top = ToStoreUnit(y);
        box.right = ToStoreUnit(x + width);
        box.bottom = ToStoreUnit(y + height);
        header.m_nAnchorDx = 0;
    };
    moveTo(ChordView(stream + chord).m_Header);
    if (stem > 0)
        moveTo(StemView(stream + stem).m_Header);
    const int note = GetCurrentNote(context, kConvCursor);
    LayoutNoteColumn(score, chord, kColumnRelayout, kConvCursor, 0);
    SetChordStemNote(context, kConvCursor, chord, stem, note);
    return chord;
}

void WriteMeasureNotes(MidiToVovContext& ctx, VoiceStreams& voices, int count)
{
    CAccidentalTable accidentals;
    accidentals.Reset(ctx.spellingKey);
    std::array<CConvItem*, 4> cursors{};
    for (int v = 0; v < count && v < 4; ++v) {
        CConvItem* item = voices[static_cast<std::size_t>(v)].Current();
        cursors[static_cast<std::size_t>(v)] = item != nullptr && !item->IsBar() ? item : nullptr;
    }
    const int used = std::min(count, 4);
    int withItems = 0;
    for (CConvItem* item : cursors)
        withItems += item != nullptr ? 1 : 0;
    const bool alone = withItems == 1;
    TripletRun run;
    FirstChord first;
    for (;;) {
        int pick = -1;
        for (int v = 0; v < used; ++v) {
            CConvItem* item = cursors[static_cast<std::size_t>(v)];
            if (item != nullptr &&
                (pick < 0 ||
                 item->GetStart() < cursors[static_cast<std::size_t>(pick)]->GetStart()))
                pick = v;
        }
        if (pick < 0)
            break;
        CConvItem& item = *cursors[static_cast<std::size_t>(pick)];
        CConvItem* next = item.next;
        cursors[static_cast<std::size_t>(pick)] =
            next != nullptr && !next->IsBar() ? next : nullptr;
        ctx.cursorX = ToStoreUnit(itemX(ctx, item.GetStart()));
        const int chord = writeItem(ctx, item, alone, run, accidentals);
        if (first.chord < 0 && chord >= 0)
            first = {chord, GetCurrentStem(ctx.context, kConvCursor), ctx.cursorY};
    }
    clearMeasureStart(ctx, first);
}
