#include "midi/conversion/linked_positions.h"

#include "editops/staff_positions.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"

#include <array>

namespace
{

constexpr std::uint8_t kGlissandoStart = 0x80; // stem byte 28
constexpr std::uint8_t kGlissandoEnd = 0xC0;   // stem byte 28
constexpr int kVoices = 4;

struct Crossings {
    bool fromPrevious = false;
    bool intoNext = false;
};

// A glissando ending at a voice's first stem of the stave started in the
// previous system; one starting at its last stem ends in the next.
Crossings crossingsOf(const std::uint8_t* stream)
{
    Crossings crossings;
    std::array<bool, kVoices> seen{};
    std::array<std::uint8_t, kVoices> last{};
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
        const std::uint8_t* record = stream + at;
        if (HasTag(record, "send"))
            break;
        if (!HasTag(record, "stem"))
            continue;
        const StemRecord& stem = StemView(record);
        const auto voice = static_cast<std::size_t>((stem.m_bVoice & 0x3F) % kVoices);
        if (!seen[voice] && stem.m_bGlissando == kGlissandoEnd)
            crossings.fromPrevious = true;
        seen[voice] = true;
        last[voice] = stem.m_bGlissando;
    }
    for (std::uint8_t state : last)
        crossings.intoNext = crossings.intoNext || state == kGlissandoStart;
    return crossings;
}

// The stave of the cursor's system that shows `staffId`, selected; its
// position, or false when the system has none.
bool selectStaff(ScoreContext* context, int cursor, int staffId, ScorePos& position)
{
    const int stave = FindStaffById(context, cursor, staffId);
    if (stave < 0 || SelectStave(context, cursor, stave) == 0)
        return false;
    position = MakeScorePos(GetScorePartIndex(context, cursor), GetPageIndex(context, cursor),
                            GetSystemIndex(context, cursor), stave);
    return true;
}

// The same staff in the system before or after, skipping systems without it.
bool stepSystem(ScoreContext* context, int cursor, ScorePos& position, int direction)
{
    if (MoveCursorTo(context, cursor, ScorePartOf(position), PageOf(position), SystemOf(position),
                     StaffOf(position), 0, false) == nullptr)
        return false;
    const int staffId = GetCurrentStaffId(context, cursor);
    int page = PageOf(position);
    int system = SystemOf(position) + direction;
    const int pages = GetPageCount(context, cursor);
    while (page >= 0 && page < pages) {
        if (SelectPage(context, cursor, page) == 0)
            return false;
        const int systems = GetSystemCount(context, cursor);
        if (system < 0)
            system = systems - 1;
        for (; system >= 0 && system < systems; system += direction)
            if (SelectSystem(context, cursor, system) != 0 &&
                selectStaff(context, cursor, staffId, position))
                return true;
        page += direction;
        system = direction > 0 ? 0 : -1;
    }
    return false;
}

} // namespace

int GetLinkedPositions(ScoreContext* context, int cursor, ScorePos position, ScorePos& previous,
                       ScorePos& next)
{
    previous = static_cast<ScorePos>(-1);
    next = static_cast<ScorePos>(-1);
    if (MoveCursorTo(context, cursor, ScorePartOf(position), PageOf(position), SystemOf(position),
                     StaffOf(position), 0, false) == nullptr)
        return 0;
    const Crossings crossings = crossingsOf(GetObjectStream(context, cursor));
    ScorePos step = position;
    if (crossings.fromPrevious && stepSystem(context, cursor, step, -1))
        previous = step;
    step = position;
    if (crossings.intoNext && stepSystem(context, cursor, step, 1))
        next = step;
    MoveCursorTo(context, cursor, ScorePartOf(position), PageOf(position), SystemOf(position),
                 StaffOf(position), 0, false);
    return 1;
}

int StepLinkedPosition(ScoreContext* context, int cursor, ScorePos& position)
{
    return stepSystem(context, cursor, position, 1) ? 1 : 0;
}
