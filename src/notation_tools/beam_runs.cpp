#include "notation_tools/beam_runs.h"

#include "editops/beam_stems.h"
#include "layout/beam_group_layout.h"
#include "layout/stave_records.h"
#include "store/beam_groups.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "store/score_host.h"
#include "store/vov_object.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace
{

// Byte 31: the stem's beam goes on over the barline after it, or comes over
// the one before it.
constexpr std::uint8_t kBeamIntoNextMeasure = 0x0F;
constexpr std::uint8_t kBeamFromLastMeasure = 0xF0;
// Beam levels a member joins with: to the right only, both sides, the left
// only.
constexpr int kJoinRight = 0x0F;
constexpr int kJoinBoth = 0xFF;
constexpr int kJoinLeft = 0xF0;
constexpr int kDirections = kStemUp | kStemDown;
// A stem record's size: its group record follows it.
constexpr int kStemSize = static_cast<int>(sizeof(StemRecord));

// A beam line's height as its record stores it: 0 is kept for "none
// stored", so a height of 0 is stored as -1.
std::int16_t storedHeight(int height)
{
    return static_cast<std::int16_t>(height == 0 ? -1 : height);
}

StemRecord& stemAt(IScoreHost& score, int offset)
{
    return *reinterpret_cast<StemRecord*>(StaveBytes(score, 0, offset));
}

// The group's "beam" after its first stem gets a new id; a further member's
// "bea~" takes that id and its place in the group.
void joinGroup(IScoreHost& score, int first, int stem, int index, int count)
{
    std::uint8_t* beam = StaveBytes(score, 0, first + kStemSize);
    if (!HasTag(beam, "beam"))
        return;
    if (index == 0) {
        BeamView(beam).m_nId = static_cast<std::int16_t>(score.TakeGroupId());
        BeamView(beam).m_bStems = static_cast<std::uint8_t>(count);
        return;
    }
    std::uint8_t* part = StaveBytes(score, 0, stem + kStemSize);
    if (!HasTag(part, "bea~"))
        return;
    BeamPartView(part).m_nId = static_cast<std::int16_t>(GetObjectGroupId(beam));
    BeamPartView(part).m_bStems = static_cast<std::uint8_t>(count);
    BeamPartView(part).m_bPart = static_cast<std::uint8_t>(index);
}

} // namespace

int BeamEachRun(IScoreHost& score, const std::vector<BeamRun>& runs, bool& failed)
{
    int groups = 0;
    std::vector<std::pair<int, int>> moves; // (offset at which inserted, size)
    const auto shifted = [&](int offset) {
        for (const auto& [at, size] : moves)
            if (offset > at)
                offset += size;
        return offset;
    };
    const auto note = [&](int stem, int size) {
        if (size > 0)
            moves.emplace_back(stem, size);
        else if (size < 0)
            failed = true;
    };
    for (const BeamRun& run : runs) {
        const std::size_t count = run.stems.size();
        if (count == 0 || (count == 1 && !run.bEndsAtSelectedBarline))
            continue;
        const int first = shifted(run.stems.front().nOffset);
        const int firstDirection = (stemAt(score, first).m_bShape & kStemUp) != 0 ? kStemUp : kStemDown;
        for (std::size_t n = 0; n < count; ++n) {
            const int stem = shifted(run.stems[n].nOffset);
            if (run.stems[n].bAfterSelectedBarline)
                stemAt(score, stem).m_bBeamAcrossBarline = kBeamFromLastMeasure;
            const int own = stemAt(score, stem).m_bShape & kDirections;
            const int direction = run.bKeepDirections && own != 0 ? own : firstDirection;
            const int sides = n == 0 ? kJoinRight : n + 1 == count ? kJoinLeft : kJoinBoth;
            // The stem's own beam lines on each side the group joins it.
            const int lines = StemBeamCount(StaveBytes(score, 0, stem));
            const int levels = (lines | lines << 4) & sides;
            note(stem, n == 0 ? BeamStemFirst(score, 0, stem, levels, direction)
                              : BeamStemNext(score, 0, stem, levels, direction));
            joinGroup(score, first, stem, static_cast<int>(n), static_cast<int>(count));
        }
        if (run.bEndsAtSelectedBarline)
            stemAt(score, shifted(run.stems.back().nOffset)).m_bBeamAcrossBarline = kBeamIntoNextMeasure;
        RenumberBeamGroup(score.GetContext(), 0, first + kStemSize);
        const CCursorKeep keep(score, 0);
        int mode = kBeamLayoutPlain;
        std::uint8_t* beam = StaveBytes(score, 0, first + kStemSize);
        if (run.bKeepLine && HasTag(beam, "beam")) {
            BeamView(beam).m_nLeftHeight = storedHeight(run.nLeftHeight);
            BeamView(beam).m_nRightHeight = storedHeight(run.nRightHeight);
            mode = kBeamLayoutKeepLine;
        }
        if (LayoutBeamGroup(score, first, mode, 0) < 0)
            failed = true;
        ++groups;
    }
    return groups;
}
