/*
 * Joins the short notes of a measure under beams and turns down the stems of beamed groups that
 * lie high on the staff. The linked items are taken chord by chord, and the members of a chord are
 * given the same beam values. BeamMeasure goes from left to right and tests each chord against the
 * one before, so a join can depend on joins already made. SetStemDirections finds its groups from
 * beamLeft and beamRight, so the beams must be set before it runs.
 */
#include "midi/notation/measure_preparation.h"
#include "midi/notation/midi_to_vov_context.h"

#include <algorithm>
#include <array>

namespace
{

// Keys above the middle staff line: B4 on the treble staff, D3 on the bass
// staff.
constexpr int kTrebleMiddleKey = 71;
constexpr int kBassMiddleKey = 50;

// The items of one chord: one start and one end, from `first` on.
struct Chord {
    CConvItem* first = nullptr;
    CConvItem* last = nullptr;
    // The first item past the chord, or null at the end of the stream; walks over a chord stop
    // here.
    CConvItem* after = nullptr;
};

// Items that start together but end apart fall into separate chords. The first item is taken
// unchecked, so callers stop at a bar before calling.
Chord ChordAt(CConvItem* first)
{
    Chord chord{first, first, first->next};
    while (chord.after != nullptr && !chord.after->IsBar() &&
           chord.after->GetStart() == first->GetStart() &&
           chord.after->GetEnd() == first->GetEnd()) {
        chord.last = chord.after;
        chord.after = chord.after->next;
    }
    return chord;
}

template <class Visit> void ForEachItem(const Chord& chord, Visit visit)
{
    for (CConvItem* item = chord.first; item != chord.after; item = item->next)
        visit(*item);
}

// Metres whose eighths go in pairs of beats (without Divide by Beats).
bool PairsBeats(int numerator, int denominator)
{
    if (denominator == 2)
        return true;
    if (denominator == 4)
        return numerator == 4;
    constexpr std::array<int, 5> kEighthMetres = {4, 6, 8, 10, 12};
    return denominator == 8 &&
           std::find(kEighthMetres.begin(), kEighthMetres.end(), numerator) != kEighthMetres.end();
}

// Whether chord `c` is beamed to the chord `p` before it.
bool Beams(CConvItem& p, CConvItem& c, int measureStart, int unit, bool pairRule)
{
    // Only adjoining notes with value codes above the quarter's can join, and both must agree on
    // being triplets. A gap between them breaks the beam.
    if (!p.IsNote() || !c.IsNote() || p.valueCode <= kQuarterValueCode ||
        c.valueCode <= kQuarterValueCode || p.GetEnd() != c.GetStart() || p.triplet != c.triplet ||
        unit <= 0)
        return false;
    const int offset = p.GetStart() - measureStart;
    const int q = offset / unit;
    const int r = offset % unit;
    const int cOffset = c.GetStart() - measureStart;
    const bool cOnUnit = cOffset % unit == 0;
    // Beams run across two units and break where an even unit begins. With a unit of 96, notes at
    // 0, 48, 96 and 144 join, but the one at 192 starts a new group because 192 / 96 is even.
    if (pairRule) {
        if (r == 0 && q % 2 == 0)
            return true;
        if (cOnUnit && (cOffset / unit) % 2 == 0)
            return false;
        return r == 0 || p.beamLeft != 0;
    }
    if (r == 0)
        return true;
    if (cOnUnit)
        return false;
    // Off the unit, a beam can only be continued, not opened: a note at 24 with nothing beamed to
    // its left does not join the one at 48.
    return p.beamLeft != 0;
}

} // namespace

// Covers only the first measure in the stream, from after a leading bar to the next bar. Items at
// measureStart and an item with nothing after it keep their beamRight.
void ClearOpenBeams(CVoiceStream& stream, int measureStart)
{
    CConvItem* item = stream.Head();
    if (item != nullptr && item->IsBar())
        item = item->next;
    for (; item != nullptr && !item->IsBar(); item = item->next) {
        if (item->GetStart() != measureStart && item->next != nullptr && item->next->beamLeft == 0)
            item->beamRight = 0;
    }
}

void BeamMeasure(MidiToVovContext& ctx, CVoiceStream& stream)
{
    const ConvTimeSig sig = ReadTimeSigAt(ctx, ctx.rangeStart);
    // In halves the unit is cut to a quarter: a 2/2 measure of 384 ticks gives 192, then 96.
    int unit = (ctx.rangeEnd - ctx.rangeStart) / sig.numerator;
    if (sig.denominator == 2)
        unit /= 2;
    const bool pairRule = !ctx.divideByBeats && PairsBeats(sig.numerator, sig.denominator);
    CConvItem* previous = nullptr; // the head of the chord before, a note chord
    CConvItem* previousLast = nullptr;
    CConvItem* item = stream.Current();
    while (item != nullptr && !item->IsBar()) {
        const Chord chord = ChordAt(item);
        // Old beam values go before the test below, since Beams reads beamLeft of the chord before
        // and a stale one would carry a beam on.
        ForEachItem(chord, [](CConvItem& member) {
            member.beamLeft = member.beamRight = 0;
            member.noteFlags &= ~kNoteBeamed;
        });
        // Anything but a note ends the beam, so the next note chord has no neighbour to join.
        if (!chord.first->IsNote()) {
            previous = previousLast = nullptr;
            item = chord.after;
            continue;
        }
        if (previous != nullptr && Beams(*previous, *chord.first, ctx.rangeStart, unit, pairRule)) {
            previousLast->noteFlags = (previousLast->noteFlags | kNoteBeamed) & ~kNoteShort;
            // Each side takes its beam count from its own value: a code two above the quarter's
            // gives 2, even beside a neighbour with 1.
            previousLast->beamRight = previous->valueCode - kQuarterValueCode;
            const Chord before = ChordAt(previous);
            ForEachItem(before, [&](CConvItem& member) {
                // The whole flag word is copied, so the other members lose any flags of their own.
                member.noteFlags = previousLast->noteFlags;
                member.beamLeft = previousLast->beamLeft;
                member.beamRight = previousLast->beamRight;
            });
            CConvItem& first = *chord.first;
            first.noteFlags = (first.noteFlags | kNoteBeamed) & ~kNoteShort;
            first.beamLeft = first.valueCode - kQuarterValueCode;
            ForEachItem(chord, [&](CConvItem& member) {
                member.noteFlags = first.noteFlags;
                member.beamLeft = first.beamLeft;
                member.beamRight = first.beamRight;
            });
        }
        previous = chord.first;
        previousLast = chord.last;
        item = chord.after;
    }
}

void SetStemDirections(const MidiToVovContext& ctx, VoiceStreams& voices, int count, int measure)
{
    auto markerOf = [measure](CVoiceStream& stream) {
        CConvItem* item = stream.Head();
        while (item != nullptr && !(item->IsBar() && item->measure == measure))
            item = item->next;
        return item;
    };
    // Stems are left alone as soon as another voice has any item in this measure, a rest included.
    for (int v = 1; v < count && v < static_cast<int>(voices.size()); ++v) {
        CConvItem* marker = markerOf(voices[static_cast<std::size_t>(v)]);
        if (marker != nullptr && marker->next != nullptr && !marker->next->IsBar())
            return;
    }
    CConvItem* marker = markerOf(voices[0]);
    if (marker == nullptr)
        return;
    const int middle = ctx.clef == kClefBass ? kBassMiddleKey : kTrebleMiddleKey;
    CConvItem* groupStart = nullptr;
    CConvItem* item = marker->next;
    while (item != nullptr && !item->IsBar()) {
        const Chord chord = ChordAt(item);
        const bool left = chord.first->beamLeft != 0;
        const bool right = chord.first->beamRight != 0;
        // A group opens at a chord beamed only to the right and lives on while chords are beamed
        // to the left; any other chord drops it.
        if (right && !left)
            groupStart = chord.first;
        else if (!(left && groupStart != nullptr))
            groupStart = nullptr;
        if (groupStart != nullptr && left && !right) {
            long long sum = 0;
            long long notes = 0;
            for (CConvItem* member = groupStart; member != chord.after; member = member->next) {
                if (member->IsNote()) {
                    sum += member->GetKey();
                    ++notes;
                }
            }
            // The mean key, rounded, is taken over the notes, so a fuller chord weighs more. Keys
            // 72 and 71 give (143 + 1) / 2 = 72, above 71, and the stems turn down. At or below
            // the middle key the flags stay as they were.
            if (notes > 0 && (sum + (notes + 1) / 2) / notes > middle) {
                for (CConvItem* member = groupStart; member != chord.after; member = member->next)
                    member->noteFlags = (member->noteFlags | kNoteStemDown) & ~kNoteStemUp;
            }
            groupStart = nullptr;
        }
        item = chord.after;
    }
}
