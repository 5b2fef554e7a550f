#include "recognition/symbols/stave_chords.h"
#include "recognition/symbols/tie_slur_attachment.h"

#include <cstdlib>

namespace
{

constexpr int kStartDistance = 4;  // the first note's code may be 4 half spaces off the end's, codes
constexpr int kTieStartBits = 0xF0; // note byte 11: a tie starts on the note
constexpr int kTieEndBits = 0x0F;   // note byte 11: a tie ends on the note

// Reaches of the chord windows, in page units (u = dpi / 64).
constexpr int kLineNear = 4;  // near reach of an end lying on a staff line: 4u
constexpr int kLineFar = 16;  // far reach of an end lying on a staff line: 16u
constexpr int kSpaceNear = 1; // near reach of an end in a space: u
constexpr int kSpaceFar = 8;  // far reach of an end in a space: 8u

// A space and a little: (H + 2) / 4 + (H + 16) / 32, pixels.
int SpaceAndALittle(int staffHeight)
{
    return ((staffHeight + 2) >> 2) + ((staffHeight + 16) >> 5);
}

// Whether an end point lies on a staff line: its one-row band meets a line
// within 3u/4.
bool EndOnLine(const CRecognitionPage& page, int staff, int x, int y)
{
    const PageStaffTable* table = page.StaffTable();
    if (table == nullptr || staff < 0 || staff >= table->Count)
        return false;
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, table->Staves[staff]);
    const int tolerance = (3 * page.RecUnit()) >> 2;
    return FindLineInBand(lines.y, y, y + 1, tolerance) >= 0;
}

struct FirstNote {
    const StaveNote* note = nullptr;
    const StaveStem* stem = nullptr;
    int chordsAfter = 0; // c1: chords after the one the first note was found in
};

// Step 3: the first note, in the left window or, failing that, a fallback
// on a stem that already starts a tie on another note.
FirstNote FindFirstNote(const std::vector<StaveChord>& chords, int p, int x1, int windowLeft,
                        int windowRight, int reach)
{
    FirstNote first;
    const StaveNote* fallback = nullptr;
    const StaveStem* fallbackStem = nullptr;
    int best = kStartDistance;
    int fallbackBest = kStartDistance;
    for (const StaveChord& chord : chords) {
        if (first.note != nullptr)
            ++first.chordsAfter;
        for (const StaveStem& stem : chord.stems) {
            if (stem.x >= windowLeft && stem.x <= windowRight) {
                for (const StaveNote& note : stem.notes) {
                    const int distance = std::abs(p - note.code);
                    if (distance <= best && (note.ties & kTieStartBits) == 0) {
                        best = distance;
                        if (first.note == nullptr || first.stem != &stem)
                            first.chordsAfter = 0;
                        first.note = &note;
                        first.stem = &stem;
                    }
                }
            } else if (std::abs(stem.x - x1) <= reach || stem.left < x1) {
                const StaveNote* candidate = nullptr;
                bool stemStartsTie = false;
                for (const StaveNote& note : stem.notes) {
                    const int distance = std::abs(p - note.code);
                    if ((note.ties & kTieStartBits) != 0)
                        stemStartsTie = true;
                    else if (distance < fallbackBest) {
                        fallbackBest = distance;
                        candidate = &note;
                    }
                }
                if (candidate != nullptr && stemStartsTie) {
                    fallback = candidate;
                    fallbackStem = &stem;
                }
            }
        }
    }
    if (first.note == nullptr && fallback != nullptr) {
        first.note = fallback;
        first.stem = fallbackStem;
        first.chordsAfter = 0;
        bool after = false;
        for (const StaveChord& chord : chords) {
            if (after)
                ++first.chordsAfter;
            for (const StaveStem& stem : chord.stems)
                after = after || &stem == fallbackStem;
        }
    }
    return first;
}

struct SecondNote {
    const StaveNote* note = nullptr;
    int chord = -1; // c2: the index of its chord
};

// Step 4: the note at the right end, or with no first note a candidate end.
SecondNote FindSecondNote(const std::vector<StaveChord>& chords, const FirstNote& first, int p, int x2,
                          int reach)
{
    SecondNote second;
    int best = kStartDistance;
    int nearest = reach + 1; // stem distance of the second note taken
    int following = -1;      // k: stems of the first note's voice after its stem
    for (int c = 0; c < static_cast<int>(chords.size()); ++c) {
        for (const StaveStem& stem : chords[c].stems) {
            if (&stem == first.stem)
                following = 0;
            else if (first.note != nullptr && following >= 0 && stem.voice == first.stem->voice &&
                     second.note == nullptr)
                ++following;
            const int dx = std::abs(stem.x - x2);
            if (dx <= reach && first.note == nullptr) {
                for (const StaveNote& note : stem.notes) {
                    const int distance = std::abs(p - note.code);
                    if (distance < best) {
                        best = distance;
                        second = {&note, c};
                    }
                }
            } else if (dx <= reach) {
                for (const StaveNote& note : stem.notes) {
                    if (note.code != first.note->code || (note.ties & kTieEndBits) != 0)
                        continue;
                    if (dx > nearest)
                        break;
                    nearest = dx;
                    second = {&note, c};
                }
            } else if (second.note == nullptr && first.note != nullptr && following == 1 && x2 < stem.right) {
                for (const StaveNote& note : stem.notes) {
                    if (note.code == first.note->code && (note.ties & kTieEndBits) == 0) {
                        second = {&note, c};
                        break;
                    }
                }
            }
        }
    }
    return second;
}

} // namespace

int MatchTieNotes(const SRect& curve, const SRect& ends, ScoreContext* context, const CRecognitionPage& page,
                  int& firstNote, int& secondNote, int staff)
{
    firstNote = -1;
    secondNote = -1;
    const int x1 = ends.left;
    const int y1 = ends.top;
    const int x2 = ends.right;
    const int y2 = ends.bottom;
    int staffHeight = 0;
    const int p = GetStaffPositionCode(x1, y1, staffHeight, page, staff);
    const int e = SpaceAndALittle(staffHeight);
    const int u = page.RecUnit();
    const bool onLine = EndOnLine(page, staff, x1, y1) || EndOnLine(page, staff, x2, y2);
    const int near = (onLine ? kLineNear : kSpaceNear) * u;
    const int far = (onLine ? kLineFar : kSpaceFar) * u;
    const int reach = e + far;

    const std::vector<StaveChord> chords = ReadStaveChords(context);
    const FirstNote first = FindFirstNote(chords, p, x1, x1 - (e + far), x1 + (e >> 1) + near, reach);
    const SecondNote second = FindSecondNote(chords, first, p, x2, reach);

    if (first.note == nullptr) {
        if (second.note != nullptr && second.chord == 0)
            return (second.note->ties & kTieEndBits) == 0 ? kCurveIsSlur : kCurveIsNeither;
        return kCurveIsSlur;
    }
    if (curve.bottom - curve.top > staffHeight / 2)
        return kCurveIsSlur;
    if (second.note == nullptr) {
        if (first.chordsAfter > 0)
            return kCurveIsSlur;
        firstNote = first.note->offset;
        return kCurveIsTie;
    }
    if (second.note->offset <= first.note->offset)
        return kCurveIsNeither;
    firstNote = first.note->offset;
    secondNote = second.note->offset;
    return kCurveIsTie;
}
