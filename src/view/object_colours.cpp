// The drawing filter and the colour rules of every record.

#include "geometry/staff_metrics.h"
#include "score_renderer.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <cstring>

namespace
{

// Tested in the first kept byte of a system; when it is set, finishColour gives the marked colour
// to the records of that system as if each were selected.
constexpr std::uint8_t kSystemSelected = 0x80;

// Where a voiced kind keeps its signed 16-bit voice; 0 for other kinds.
int voiceOffsetOf(std::uint32_t tag)
{
    switch (tag) {
    case ObjTag("tril"):
    case ObjTag("dyna"):
    case ObjTag("tieb"):
    case ObjTag("slur"):
        return 20;
    case ObjTag("all8"):
    case ObjTag("cres"):
        return 24;
    default:
        return 0;
    }
}

// Copied byte by byte because a field inside a packed record need not lie on a 16-bit boundary.
std::int16_t readInt16(const std::uint8_t* record, int offset)
{
    std::int16_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// A voice as a slot of the four voice colours; -1 for none (the voice -1
// that records without a voice carry, and any other negative value a file
// may hold).
int voiceSlot(int voice)
{
    // The sign is tested first because % keeps it in C++: -6 % 4 is -2, which would index before
    // the colour array. Voice 5 shares slot 1 with voice 1.
    return voice < 0 ? -1 : voice % 4;
}

} // namespace

// A hidden record shows only on screen, and there only while it is selected or the edit mode shows
// hidden records; printing leaves it out even when selected.
bool CScoreRenderer::ShouldDrawObject(const CDC& dc, int flags) const
{
    if ((flags & kObjHidden) == 0)
        return true;
    if (dc.IsPrinting())
        return false;
    return (flags & kObjSelected) != 0 || (m_dwEditMode & kEditShowHidden) != 0;
}

// Outside the two voice modes the fallback comes back untouched, even for a negative voice. By
// part, the slot leads through the staff's entry to an instrument template; an entryVoice other
// than -1 is taken as that template index directly.
COLORREF CScoreRenderer::GetVoiceColor(int cursor, int voice, COLORREF fallback, int entryVoice)
{
    const int mode = m_Options.ColourMode();
    if (mode != kColourByVoice && mode != kColourByPart)
        return fallback;
    const int slot = voiceSlot(voice);
    if (slot < 0)
        return m_Options.m_crNoVoice;
    if (mode == kColourByVoice)
        return m_Options.m_acrVoice[slot];
    int number = entryVoice;
    if (number == -1) {
        // Stays 0, the first template, when the cursor has no usable stave entry.
        number = 0;
        const SystemStaffTable* table = m_Score.GetStaffTable(cursor);
        const int stave = m_Score.GetStaveIndex(cursor);
        if (table != nullptr && stave >= 0 && stave < table->m_nCount && stave < kMaxStaves)
            number = table->m_aEntries[stave].m_abVoiceTemplates[slot];
    }
    // Template numbers count from 1; the staff entry holds the number less 1.
    const InstrumentTemplateTable* templates = m_Score.GetInstrumentTemplates();
    if (templates == nullptr || number < 0 || number >= templates->m_awHeader[0] ||
        number >= kMaxInstrumentTemplates)
        return fallback;
    return templates->m_aEntries[number].m_dwColour;
}

// Each rule overwrites the one before, so the order is the precedence: a selected record loses its
// marked colour under the controller overlay, and m_bDim beats everything. Moving a rule changes
// which one wins.
COLORREF CScoreRenderer::finishColour(int cursor, const std::uint8_t* record,
                                      const CStaffMetrics* m, COLORREF colour, int hiddenVoice,
                                      bool voiced)
{
    const auto* object = reinterpret_cast<const VovObject*>(record);
    if ((object->m_bFlags & kObjHidden) != 0 && (m_dwEditMode & kEditShowHidden) != 0) {
        if (voiced && m_Options.ColourMode() != kColourBlack) {
            const int slot = voiceSlot(hiddenVoice);
            colour = slot < 0 ? m_Options.m_crNoVoice : m_Options.m_acrHiddenVoice[slot];
        } else {
            colour = m_Options.m_crHidden;
        }
    }
    // The fifth byte ends the string, since only the four tag characters are copied.
    char tag[5] = {};
    std::memcpy(tag, object->m_szTag, 4);
    if (IsShapeEditableKind(tag, m_dwEditMode))
        colour = kEditShapeColour;
    if ((m_Options.m_wOptions & kViewShowActiveStaff) != 0 && m != nullptr && m->m_bActive == 0)
        colour = kInactiveStaffColour;
    const ScoreContext* context = m_Score.GetContext();
    const ScoreSystem* system =
        context != nullptr && cursor >= 0 && cursor < kCursorCount
            ? context->m_aCursors[cursor].m_pSystem
            : nullptr;
    if ((object->m_bFlags & kObjSelected) != 0 ||
        (system != nullptr && (system->m_abKept[0] & kSystemSelected) != 0))
        colour = kMarkedColour;
    if (m_Options.ControllerOverlay())
        colour = m_Options.m_crDimmed;
    if (cursor == kWorkCursor)
        colour = m_Options.m_crDefault;
    if (m_bDim)
        colour = m_Options.m_crDimmed;
    return colour;
}

COLORREF CScoreRenderer::GetObjectColor(int cursor, int offset, const CStaffMetrics* m)
{
    const std::uint8_t* record = recordAt(cursor, offset);
    if (record == nullptr)
        return m_Options.m_crDefault;
    COLORREF colour = m_Options.m_crDefault;
    const int voiceOffset = voiceOffsetOf(TagOfRecord(record));
    int voice = -1;
    // Both bytes of the voice must lie inside the record: an offset of 20 needs a size of 22. A
    // shorter record keeps voice -1 and starts from the default colour.
    if (voiceOffset != 0 && RecordSizeOf(record) >= voiceOffset + 2) {
        voice = readInt16(record, voiceOffset);
        colour = GetVoiceColor(cursor, voice, colour, -1);
    }
    return finishColour(cursor, record, m, colour, voice, voiceOffset != 0);
}

COLORREF CScoreRenderer::GetChordColor(int cursor, int offset, const CStaffMetrics* m)
{
    const std::uint8_t* record = recordAt(cursor, offset);
    if (record == nullptr)
        return m_Options.m_crDefault;
    // The low six bits hold the voice, so 0x45 gives voice 5 and slot 1. A record too short for
    // the byte counts as voice 0.
    const int voice = RecordSizeOf(record) > 19 ? StemView(record).m_bVoice & 0x3F : 0;
    const COLORREF colour = GetVoiceColor(cursor, voice, m_Options.m_crDefault, -1);
    return finishColour(cursor, record, m, colour, voice, true);
}
