#include "midi/conversion/linked_positions.h"

#include "editops/staff_positions.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"

#include <array>

namespace
{

constexpr int kVoices = 4;

// A walk's stem: its offset and its link byte.
struct VoiceStem {
    int offset = -1;
    std::uint8_t link = 0;
};

// Whether the stem at `offset` of the row's stave still carries `link` once
// its glissando is checked: a broken one is removed at both ends. A context
// no score owns has no partner search; its bytes are taken as they stand.
bool keepsLink(ScoreContext* context, int row, int offset, std::uint8_t link)
{
    if (IScoreHost* host = FindScoreHostOfContext(context)) {
        CStemCursor stem(host, row, offset);
        stem.RepairGlissando();
    }
    const std::uint8_t* stream = GetObjectStream(context, row);
    return stream != nullptr && StemView(stream + offset).m_bGlissando == link;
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

int GlissandoNeighbours(ScoreContext* context, int row, ScorePos position, ScorePos& previous,
                        ScorePos& next)
{
    previous = static_cast<ScorePos>(-1);
    next = static_cast<ScorePos>(-1);
    CursorMark mark{};
    SaveCursor(context, row, mark);
    if (MoveCursorTo(context, row, ScorePartOf(position), PageOf(position), SystemOf(position),
                     StaffOf(position), 0, false) == nullptr) {
        RestoreCursor(context, row, mark);
        return 0;
    }
    int result = 0;
    bool fromPrevious = false;
    std::array<bool, kVoices> seen{};
    std::array<VoiceStem, kVoices> last{};
    const std::uint8_t* stream = GetObjectStream(context, row);
    for (int at = 0; stream != nullptr && RecordSizeOf(stream + at) != 0;) {
        const std::uint8_t* record = stream + at;
        if (HasTag(record, "send"))
            break;
        if (HasTag(record, "stem")) {
            const auto voice = static_cast<std::size_t>((StemView(record).m_bVoice & 0x3F) % kVoices);
            const bool first = !seen[voice];
            seen[voice] = true;
            if (first && StemView(record).m_bGlissando == kGlissandoEnd) {
                fromPrevious = keepsLink(context, row, at, kGlissandoEnd) || fromPrevious;
                // A repair rewrites link bytes only: the offsets stand.
                stream = GetObjectStream(context, row);
            } else {
                result = 1;
            }
            last[voice] = {at, StemView(stream + at).m_bGlissando};
        }
        at += RecordSizeOf(stream + at);
    }
    bool intoNext = false;
    for (const VoiceStem& stem : last) {
        if (stem.offset >= 0 && stem.link == kGlissandoStart &&
            keepsLink(context, row, stem.offset, kGlissandoStart)) {
            intoNext = true;
            break;
        }
    }
    ScorePos step = position;
    if (fromPrevious && stepSystem(context, row, step, -1))
        previous = step;
    step = position;
    if (intoNext && stepSystem(context, row, step, 1))
        next = step;
    RestoreCursor(context, row, mark);
    return result;
}

int StepLinkedPosition(ScoreContext* context, int cursor, ScorePos& position)
{
    return stepSystem(context, cursor, position, 1) ? 1 : 0;
}
