/*
 * Gives each slur the voice whose stems run closest to it, taking one stave at a time. The walk
 * over the score selects a stave, and the pass over that stave pairs a slur's start with its end
 * by id. It then sums, per voice, how far the stems between them lie from the slur's line. The
 * voice with the smallest mean goes into both records, so the two ends agree.
 */
#include "recognition/localizers/slur_voices.h"

#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// No voice has a mean this large.
constexpr double kNoVoiceLimit = 1e10;
// The voice is the low six bits of a stem's voice byte.
constexpr std::uint8_t kStemVoiceBits = 0x3F;

// The y of the slur's chord line at x: the line from (x0, y0) to (x1, y1);
// a slur whose ends share their x is level at y0.
double ChordLineY(int x, const CurvePoint& start, const CurvePoint& end)
{
    if (end.x == start.x)
        return start.y;
    // The cast precedes the division, so the fraction survives: from (100, 40) to (200, 60), x =
    // 150 gives 1000 / 100 + 40 = 50.
    return static_cast<double>((x - start.x) * (end.y - start.y)) / (end.x - start.x) + start.y;
}

void AssignInStave(ScoreContext* context, int cursor)
{
    std::vector<std::uint8_t*> objects;
    // Collecting the stave's objects first lets the search below look ahead for a slur's end
    // without moving the cursor.
    for (std::uint8_t* o = FirstObject(context, cursor); o != nullptr; o = NextObject(context, cursor))
        objects.push_back(o);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!HasTag(objects[i], "slur"))
            continue;
        CurveRecord& start = CurveView(objects[i]);
        std::size_t j = i + 1;
        // Matching the id as well as the tag passes over the ends of other slurs that nest in or
        // overlap this one.
        while (j < objects.size() && !(HasTag(objects[j], "slu-") && CurveView(objects[j]).m_wId == start.m_wId))
            ++j;
        if (j == objects.size())
            continue; // no end in this stave: no voice is stored
        double sums[kSlurVoices] = {};
        int counts[kSlurVoices] = {};
        for (std::size_t k = i + 1; k < j; ++k) {
            if (!HasTag(objects[k], "stem"))
                continue;
            const StemRecord& stem = StemView(objects[k]);
            const int voice = stem.m_bVoice & kStemVoiceBits;
            // Six bits can hold up to 63, so voices from 4 on are skipped before they index the
            // arrays.
            if (voice >= kSlurVoices)
                continue;
            const SRect& box = stem.m_Header.m_rcBox;
            const int cx = (box.left + box.right) / 2;
            const int cy = (box.top + box.bottom) / 2;
            // The distance is vertical and unsigned, so stems above and below the line do not
            // cancel out.
            sums[voice] += std::abs(ChordLineY(cx, start.m_aPoints[0], start.m_aPoints[3]) - cy);
            ++counts[voice];
        }
        const int voice = ChooseSlurVoice(sums, counts);
        start.m_nVoice = static_cast<std::int16_t>(voice);
        CurveView(objects[j]).m_nVoice = static_cast<std::int16_t>(voice);
    }
}

} // namespace

int ChooseSlurVoice(const double (&sums)[kSlurVoices], const int (&counts)[kSlurVoices])
{
    int chosen = -1;
    double limit = kNoVoiceLimit;
    for (int v = 0; v < kSlurVoices; ++v) {
        // Skipping empty voices also avoids a division by zero. Sums 30 and 8 with counts 3 and 2
        // give means 10 and 4, so voice 1 wins; on equal means the lower voice stays.
        if (counts[v] == 0)
            continue;
        const double mean = sums[v] / counts[v];
        if (mean < limit) {
            limit = mean;
            chosen = v;
        }
    }
    return chosen;
}

void AssignSlurVoices(ScoreContext* context, int cursor)
{
    if (context == nullptr)
        return;
    CursorMark mark{};
    // The position must be saved before the reset, since the walk moves this same cursor.
    SaveCursor(context, cursor, mark);
    ResetCursor(context, cursor);
    for (int part = 0; part < GetScorePartCount(context); ++part) {
        if (SelectScorePart(context, cursor, part) == 0)
            break;
        for (int page = 0; page < GetPageCount(context, cursor) && SelectPage(context, cursor, page) != 0; ++page) {
            for (int system = 0;
                 system < GetSystemCount(context, cursor) && SelectSystem(context, cursor, system) != 0; ++system) {
                for (int stave = 0;
                     stave < GetStaveCount(context, cursor) && SelectStave(context, cursor, stave) != 0; ++stave) {
                    AssignInStave(context, cursor);
                    UnselectStave(context, cursor);
                }
                UnselectSystem(context, cursor);
            }
            UnselectPage(context, cursor);
        }
        UnselectScorePart(context, cursor);
    }
    RestoreCursor(context, cursor, mark);
}
