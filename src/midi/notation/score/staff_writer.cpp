#include "midi/notation/score/staff_writer.h"

#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/stave_signatures.h"
#include "editops/system_barlines.h"
#include "editops/time_signatures.h"
#include "layout/symbol_placement.h"
#include "midi/notation/layout_planning.h"
#include "midi/notation/measure_preparation.h"
#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/score/note_writer.h"
#include "midi/notation/score/written_score.h"
#include "midi/sequence/midi_track.h"
#include "platform/progress.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The key signatures there are: 7 sharps to 7 flats.
constexpr int kMostAccidentals = 7;
// A chord stands two spaces (half the staff's height) clear of the barline
// or sign before it: a note entered by hand is moved at least a space clear
// of them, and what comes after the conversion takes some of the room (the
// signatures lined up across the staves, the systems narrowed by up to an
// eighth for the part names).
constexpr int kStaffHeightsPerRoom = 2;

// Where the objects of a measure start go in the stave selected in cursor
// 0: stave x `x` on the staff's middle line, as a page point.
SPoint pageAt(const MidiToVovContext& ctx, int x)
{
    return {ToStoreUnit(ctx.staffOriginX + x), ToStoreUnit(ctx.staffOriginY + ctx.staffHeight / 2)};
}

int& leftX(MidiToVovContext& ctx, int measure)
{
    return ctx.measureLeftX[static_cast<std::size_t>(measure)];
}

int& rightX(MidiToVovContext& ctx, int measure)
{
    return ctx.measureRightX[static_cast<std::size_t>(measure)];
}

// The room a chord keeps from the barline or sign before it.
int roomAfterSign(const MidiToVovContext& ctx)
{
    return ctx.staffHeight / kStaffHeightsPerRoom;
}

// An object written at a measure's start moves the measure's left x past it,
// with the room a chord keeps from it.
void passObject(MidiToVovContext& ctx, int measure, int offset)
{
    std::uint8_t* stream = GetObjectStream(ctx.context, kConvCursor);
    if (offset <= 0 || stream == nullptr)
        return;
    leftX(ctx, measure) =
        std::max<int>(leftX(ctx, measure), RecordBoxAt(stream, offset).right + roomAfterSign(ctx));
}

void takeStaffOrigin(MidiToVovContext& ctx)
{
    const SPoint origin = ctx.score->GetStaveOrigin(kConvCursor);
    ctx.staffOriginX = origin.x;
    ctx.staffOriginY = origin.y;
}

int keyKind(int key)
{
    return key > 0 ? kKeySharps : kKeyFlats;
}

// The selected stave's point at stave x `x` on its middle line, as a page
// point.
SPoint stavePageAt(const MidiToVovContext& ctx, int x)
{
    const SPoint origin = ctx.score->GetStaveOrigin(kConvCursor);
    return {ToStoreUnit(origin.x + x), ToStoreUnit(origin.y + ctx.staffHeight / 2)};
}

// The key signatures at the start of `measure`, written in every staff of
// the system at the measure's left x. `systemStart`: the first measure of a
// system, which shows the key in force as every line of printed music does;
// within a system a key is written where it changes. The staves of a
// multi-track song whose own tracks hold a key take that one (their notes
// are spelled against it), the others the first track's.
void writeKeySignatures(MidiToVovContext& ctx, int measure, bool systemStart)
{
    const int tick = SongMeasureStart(ctx, measure);
    const int key = ConvertedKeyAt(ctx, ctx.keyTrack, tick);
    const int before = tick > 0 ? ConvertedKeyAt(ctx, ctx.keyTrack, tick - 1) : 0;
    const int x = leftX(ctx, measure);
    const bool systemKey = systemStart ? key != 0 : key != before;
    if (systemKey)
        passObject(ctx, measure,
                   SetKeySignatureInSystem(ctx.context, pageAt(ctx, x), keyKind(key),
                                           std::abs(key)));
    if (ctx.singleTrack != 0)
        return;
    CMidiSequence& sequence = ctx.midiDoc->GetSequence();
    const int staves = ctx.score->GetStaveCount(kConvCursor);
    const int first = ctx.score->GetStaveIndex(kConvCursor);
    for (int k = 1; k <= staves; ++k) {
        CMidiTrack* track = sequence.GetTrackByNumber(k);
        if (track == nullptr || ctx.score->SelectStave(kConvCursor, k - 1) == 0)
            continue;
        const int own = ConvertedKeyAt(ctx, track, tick);
        if (!systemStart && (tick == 0 || own == ConvertedKeyAt(ctx, track, tick - 1)))
            continue;
        const int staffKey = own != 0 ? own : key;
        // The system's key stands there already; a staff of its own key
        // changes it (or gets one where the system has none).
        if (systemKey ? staffKey == key : staffKey == 0 && systemStart)
            continue;
        // Inside the system's key when there is one: it is changed there.
        passObject(ctx, measure,
                   SetKeySignatureAt(ctx.context, stavePageAt(ctx, x + ctx.stepHeight),
                                     keyKind(staffKey), std::abs(staffKey)));
    }
    ctx.score->SelectStave(kConvCursor, first);
}

// The key and time signature changes at the start of `measure`, written in
// every staff of the system at the measure's left x; at a system's start
// the key in force.
void writeSignatures(MidiToVovContext& ctx, int measure, bool systemStart)
{
    writeKeySignatures(ctx, measure, systemStart);
    const ConvTimeSig sig = ConvertedTimeSigAt(ctx, measure);
    if (sig.numerator == ctx.prevNumerator && sig.denominator == ctx.prevDenominator)
        return;
    const int offset = InsertTimeSignatureAt(ctx.context, pageAt(ctx, leftX(ctx, measure)),
                                             sig.numerator, sig.denominator, 0);
    if (offset < 0)
        return;
    passObject(ctx, measure, offset);
    ctx.prevNumerator = static_cast<std::uint8_t>(sig.numerator);
    ctx.prevDenominator = static_cast<std::uint8_t>(sig.denominator);
    ctx.beatTicks = ctx.wholeTicks / std::max(1, sig.denominator);
}

// A barline across the system at stave x `x`, which then opens `measure`.
void writeBarline(MidiToVovContext& ctx, int measure, int x, int type)
{
    const int offset = InsertBarlineAt(ctx.context, pageAt(ctx, x), type);
    if (offset < 0)
        return;
    PlaceBarline(*ctx.score, offset);
    passObject(ctx, measure, offset);
}

// This staff's own clef at the system's start.
void setStaffClef(MidiToVovContext& ctx, int clef)
{
    ctx.clef = clef;
    const int x = ctx.barX[0] - ctx.staffOriginX + 2 * ctx.stepHeight;
    const int offset = SetClefAt(ctx.context, pageAt(ctx, x), clef);
    if (offset > 0) {
        std::uint8_t* stream = GetObjectStream(ctx.context, kConvCursor);
        PlaceObjectGlyph(*ctx.score, offset, RecordBoxAt(stream, offset).left, kConvCursor);
        // The signatures after it follow the clef's new glyph.
        RefreshStaveSignatures(ctx.context, kConvCursor);
    }
}

// The start of a system on the first staff: its barline places (the last
// system's measures spread over its width), opening barline, a bass clef in
// every staff, key and time signatures; the measure's notes then start
// clear of them. The first staff takes its own clef at once, so that the
// signatures and notes after it clear that clef's glyph.
void writeSystemStart(MidiToVovContext& ctx, int measure, int clef)
{
    PlanSystemBarlines(ctx, std::min(ctx.measuresPerSystem, ctx.measureCount - measure));
    const int origin = ctx.barX[0] - ctx.staffOriginX;
    leftX(ctx, measure) = origin;
    rightX(ctx, measure) = origin;
    writeBarline(ctx, measure, origin, kConvertedBarline);
    const int staves = ctx.score->GetStaveCount(kConvCursor);
    const int first = ctx.score->GetStaveIndex(kConvCursor);
    int clefRight = leftX(ctx, measure);
    for (int k = 0; k < staves; ++k) {
        if (ctx.score->SelectStave(kConvCursor, k) == 0)
            continue;
        const int x = origin + 2 * ctx.stepHeight;
        const int offset = InsertClefAt(ctx.context, pageAt(ctx, x), kBassClef);
        if (offset > 0)
            PlaceObjectGlyph(*ctx.score, offset, x, kConvCursor);
        if (k == first)
            setStaffClef(ctx, clef);
        std::uint8_t* stream = GetObjectStream(ctx.context, kConvCursor);
        if (offset > 0 && stream != nullptr)
            clefRight =
                std::max<int>(clefRight, RecordBoxAt(stream, offset).right + roomAfterSign(ctx));
    }
    ctx.score->SelectStave(kConvCursor, first);
    leftX(ctx, measure) = std::max(leftX(ctx, measure), clefRight);
    writeSignatures(ctx, measure, true);
    leftX(ctx, measure) = std::max(leftX(ctx, measure), rightX(ctx, measure) + 4 * ctx.stepHeight);
    rightX(ctx, measure) = ctx.barX[1] - ctx.staffOriginX;
}

// Selects this staff in the next system (on this page or the next); false
// when the score has none.
bool nextSystem(MidiToVovContext& ctx, int staff)
{
    CScore& score = *ctx.score;
    const int system = score.GetSystemIndex(kConvCursor);
    if (system + 1 < score.GetSystemCount(kConvCursor)) {
        if (score.SelectSystem(kConvCursor, system + 1) == 0)
            return false;
    } else {
        const int page = score.GetPageIndex(kConvCursor);
        if (page + 1 >= score.GetPageCount(kConvCursor) ||
            score.SelectPage(kConvCursor, page + 1) == 0 || score.SelectSystem(kConvCursor, 0) == 0)
            return false;
    }
    return score.SelectStave(kConvCursor, staff) != 0;
}

void deleteAll(VoiceStreams& voices)
{
    for (CVoiceStream& voice : voices)
        voice.DeleteAll();
}

} // namespace

int ConvertedKeyAt(MidiToVovContext& ctx, CMidiTrack* track, int tick)
{
    if (track == nullptr)
        return 0;
    int key = 0;
    if (ctx.songHeld) {
        auto keys = ctx.trackKeys.find(track);
        if (keys == ctx.trackKeys.end())
            keys = ctx.trackKeys.emplace(track, CTrackKeys(*track)).first;
        key = keys->second.KeyAt(tick);
    } else {
        int minor = 0;
        track->GetKeySigAt(*ctx.midiDoc, key, minor, tick);
    }
    return std::clamp(key, -kMostAccidentals, kMostAccidentals);
}

ConvTimeSig ConvertedTimeSigAt(MidiToVovContext& ctx, int measure)
{
    const int last = ctx.measureCount - 1;
    const ConvTimeSig here = ReadTimeSigAt(ctx, SongMeasureStart(ctx, measure));
    if (last < 2 || (measure != 0 && measure != last))
        return here;
    const ConvTimeSig second = ReadTimeSigAt(ctx, SongMeasureStart(ctx, 1));
    const ConvTimeSig other = ReadTimeSigAt(ctx, SongMeasureStart(ctx, measure == 0 ? last : 0));
    ReadTimeSigAt(ctx, SongMeasureStart(ctx, measure));
    if (second.denominator == here.denominator && other.denominator == here.denominator &&
        here.numerator + other.numerator == second.numerator)
        return second;
    return here;
}

void WriteMeasure(MidiToVovContext& ctx, VoiceStreams& voices, int count, int measure)
{
    ctx.rangeStart = SongMeasureStart(ctx, measure);
    ctx.rangeEnd = SongMeasureEnd(ctx, measure);
    ReadTimeSigAt(ctx, ctx.rangeStart);
    ctx.key = static_cast<std::int8_t>(ConvertedKeyAt(ctx, ctx.keyTrack, ctx.rangeStart));
    ctx.spellingKey = ctx.key;
    if (ctx.singleTrack == 0 && ctx.staffTrack != nullptr) {
        const int own = ConvertedKeyAt(ctx, ctx.staffTrack, ctx.rangeStart);
        if (own != 0)
            ctx.spellingKey = static_cast<std::int8_t>(own);
    }
    // Each voice's cursor goes to the first item after the measure's marker.
    auto afterMarker = [&](CVoiceStream& voice) {
        voice.Rewind();
        while (!voice.AtEnd() && !(voice.Current()->IsBar() && voice.Current()->measure == measure))
            voice.Next();
        if (!voice.AtEnd())
            voice.Next();
    };
    const int used = std::min(count, static_cast<int>(voices.size()));
    for (int v = 0; v < used; ++v) {
        CVoiceStream& voice = voices[static_cast<std::size_t>(v)];
        ClearOpenBeams(voice, ctx.rangeStart);
        afterMarker(voice);
        BeamMeasure(ctx, voice);
    }
    SetStemDirections(ctx, voices, used, measure);
    for (int v = 0; v < used; ++v)
        afterMarker(voices[static_cast<std::size_t>(v)]);
    WriteMeasureNotes(ctx, voices, used);
    // The measure's items go: everything before the next measure's marker.
    for (int v = 0; v < used; ++v) {
        CVoiceStream& voice = voices[static_cast<std::size_t>(v)];
        voice.Rewind();
        while (!voice.AtEnd() && !(voice.Current()->IsBar() && voice.Current()->measure > measure))
            voice.DeleteAtCursor();
    }
    ctx.measureTick = ctx.rangeEnd;
}

bool SelectFirstSystem(CScore& score, int stave)
{
    return score.SelectPage(kConvCursor, 0) != 0 && score.SelectSystem(kConvCursor, 0) != 0 &&
           score.SelectStave(kConvCursor, stave) != 0;
}

int ConvertStaff(MidiToVovContext& ctx, const ConvertedStaff& staff, int index)
{
    CMidiTrack* track = ctx.midiDoc->GetSequence().GetTrackByNumber(staff.track);
    if (track == nullptr || !SelectFirstSystem(*ctx.score, index))
        return 0;
    const bool byChannel = ctx.singleTrack != 0 && ctx.byChannel != 0;
    ctx.measureTick = 0;
    ctx.key = static_cast<std::int8_t>(ConvertedKeyAt(ctx, ctx.keyTrack, 0));
    ctx.staffNumber = byChannel ? index + 1 : staff.track;
    ctx.staffTrack = track;
    ctx.cursorX = static_cast<std::int16_t>(ctx.staffHeight - ctx.stepHeight);
    ctx.cursorY = 0;
    ctx.measureIndex = 0;
    return ConvertTrackToStaff(ctx, *track, staff.channelFilter);
}

int ConvertTrackToStaff(MidiToVovContext& ctx, CMidiTrack& track, std::uint32_t channelFilter)
{
    VoiceStreams voices;
    for (std::size_t v = 0; v < voices.size(); ++v)
        voices[v].voiceIndex = static_cast<int>(v);
    ctx.clef = kClefNone;
    int count = 0;
    const bool hasNotes = PrepareTrackStreams(ctx, track, channelFilter, voices, count);
    if (hasNotes)
        PrepareMeasures(ctx, voices, count);
    // A staff without notes reads as a treble staff.
    const int clef = ctx.clef != kClefNone ? ctx.clef : kClefTreble;
    ctx.clef = kClefNone;
    ctx.systemMeasure = 0;
    const bool firstStaff = ctx.score->GetStaveIndex(kConvCursor) == 0;
    const int staff = ctx.score->GetStaveIndex(kConvCursor);
    int result = 1;
    for (int c = 0; c < ctx.measureCount; ++c) {
        ProgressStepIt();
        ctx.measureIndex = c;
        takeStaffOrigin(ctx);
        if (ctx.systemMeasure == 0) {
            if (firstStaff)
                writeSystemStart(ctx, c, clef);
            else
                setStaffClef(ctx, clef);
        } else if (firstStaff) {
            rightX(ctx, c) =
                ctx.barX[static_cast<std::size_t>(ctx.systemMeasure + 1)] - ctx.staffOriginX;
        }
        if (hasNotes)
            WriteMeasure(ctx, voices, count, c);
        ++ctx.systemMeasure;
        const bool systemEnd = ctx.systemMeasure >= ctx.measuresPerSystem;
        if (firstStaff) {
            const int x = ctx.barX[static_cast<std::size_t>(ctx.systemMeasure)] - ctx.staffOriginX;
            leftX(ctx, c + 1) = x;
            writeBarline(ctx, c + 1, x,
                         c + 1 == ctx.measureCount ? kConvertedFinalBarline : kConvertedBarline);
            if (!systemEnd && c + 1 < ctx.measureCount)
                writeSignatures(ctx, c + 1, false);
        }
        if (systemEnd && c + 1 < ctx.measureCount) {
            ctx.systemMeasure = 0;
            ctx.clef = kClefNone;
            if (!nextSystem(ctx, staff)) {
                result = 0;
                break;
            }
        }
    }
    deleteAll(voices);
    return result;
}
