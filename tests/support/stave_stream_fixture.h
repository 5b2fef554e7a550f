#pragma once
// A score host for the object cursors over a TestScore, and a writer that
// appends records to the stave a cursor has selected.

#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/text_styles.h"
#include "support/score_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// Answers as the score object does, over the store alone; records the edits
// it brackets and the placements it is asked for.
class TestScoreHost : public IScoreHost
{
public:
    explicit TestScoreHost(TestScore& score) : m_Score(score) {}

    ScoreHeader* GetHeader() const override { return m_Score.header; }
    ScoreContext* GetContext() override
    {
        SetCurrentScoreHeader(m_Score.header);
        return m_Score.context;
    }
    CTextStyleTable* GetTextStyles() override { return &m_Styles; }
    int CopyCursorPosition(int destination, int source, int depth) override
    {
        for (int level = CD_SCOREPART; level <= CD_STAVE && depth >= LevelOfDepth(level); ++level) {
            const int index = GetIndexAtDepth(GetContext(), source, level);
            if (index < 0 || SelectAtDepth(GetContext(), destination, level, index) == 0)
                return 0;
        }
        return depth;
    }
    int GetStaffEntryPart(int cursor, int n) const override
    {
        SetCurrentScoreHeader(m_Score.header);
        const SystemStaffTable* table = GetStaffTable(m_Score.context, cursor);
        if (table == nullptr || n < 0 || n >= table->m_nCount)
            return -1;
        return table->m_aEntries[n].m_bPart;
    }
    int SelectStaveOfPart(int cursor, int part) override
    {
        const SystemStaffTable* table = GetStaffTable(GetContext(), cursor);
        for (int n = 0; table != nullptr && n < table->m_nCount; ++n)
            if (table->m_aEntries[n].m_bPart == part)
                return SelectStave(GetContext(), cursor, n) != 0 ? n : -1;
        return -1;
    }
    void BeginEdit(int kind) override { m_aEdits.push_back(kind); }
    void EndEdit(bool commit) override { m_aEdits.push_back(commit ? 1 : 0); }
    int PlaceMarkSymbol(std::uint32_t tag, int offset) override
    {
        m_aPlacedMarks.push_back(tag);
        return offset;
    }
    int FitTextBox(int, int) override { return m_nFitTextBox; }
    // Signatures are placed at x with the scripted widths.
    void PlaceKeySignature(int cursor, int offset, int x) override
    {
        placeAt(cursor, offset, x, m_nKeyWidth);
    }
    void PlaceTimeSignature(int cursor, int offset, int x) override
    {
        placeAt(cursor, offset, x, m_nTimeWidth);
    }
    int m_nKeyWidth = 20;
    int m_nTimeWidth = 10;
    void LayoutTie(int start, int end, SPoint from, SPoint to, bool sameWord) override
    {
        m_aTies.push_back({start, end, from, to, sameWord});
    }

    struct TieLayout {
        int start;
        int end;
        SPoint from;
        SPoint to;
        bool sameWord;
    };
    std::vector<TieLayout> m_aTies;

    std::vector<int> m_aEdits;
    std::vector<std::uint32_t> m_aPlacedMarks;
    int m_nFitTextBox = -1;
    CTextStyleTable m_Styles;

private:
    void placeAt(int cursor, int offset, int x, int width)
    {
        auto* object = reinterpret_cast<VovObject*>(GetObjectStream(GetContext(), cursor) + offset);
        object->m_rcBox.left = static_cast<std::int16_t>(x);
        object->m_rcBox.right = static_cast<std::int16_t>(x + width);
        object->m_nAnchorDx = 0;
    }

    TestScore& m_Score;
};

// Gives every system of every score part a staff table of `staves` rows, row
// n showing part n.
inline void GiveStaffTables(TestScore& score, int staves)
{
    for (int p = 0; p < score.context->m_nScorePartCount; ++p) {
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, p);
        SystemStaffTable& master = score.context->m_aCursors[0].m_pScorePart->m_Master;
        master.m_nDefined = 1;
        master.m_nCount = static_cast<std::int16_t>(staves);
        for (int n = 0; n < staves; ++n) {
            master.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
            master.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n + 1);
        }
    }
    ResetCursor(score.context, 0);
}

// A box's left, top, right and bottom, for comparing boxes in one check.
inline std::vector<int> BoxEdges(const SRect& box)
{
    return {box.left, box.top, box.right, box.bottom};
}

struct NotePlan {
    int position = 132;
    std::uint8_t placement = 0; // byte 10
    bool tieStart = false;
};

struct StemPlan {
    std::uint8_t direction = kStemUp;
    int voice = 0;
    std::vector<NotePlan> notes = {NotePlan{}};
    SRect box{0, 0, 0, 0};        // 0 width: made from the chord's x and the direction
    std::vector<int> attachments; // object types placed right after the stem
    std::uint8_t value = 4;
};

// A stem of the voice and direction with notes at the staff positions.
inline StemPlan StemWithNotes(const std::vector<int>& positions, int voice = 0,
                              std::uint8_t direction = kStemUp)
{
    StemPlan plan;
    plan.direction = direction;
    plan.voice = voice;
    plan.notes.clear();
    for (int position : positions)
        plan.notes.push_back(NotePlan{position});
    return plan;
}

// Appends records before the stave-end object of the stave selected in a
// cursor.
class StaveWriter
{
public:
    StaveWriter(ScoreContext* context, int cursor) : m_pContext(context), m_nCursor(cursor) {}

    // Appends a record of the type with the box; its offset.
    int Record(int type, SRect box = {0, 0, 10, 10})
    {
        GoToObject(m_pContext, m_nCursor, GetStaveHeader(m_pContext, m_nCursor)->m_nLastObject);
        std::uint8_t* record = NewObject(m_pContext, m_nCursor, g_VovObjTypes[type].m_bSize, type);
        EXPECT_NE(record, nullptr);
        if (record != nullptr && !IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = box;
        return GetObjectOffset(m_pContext, m_nCursor);
    }
    std::uint8_t* At(int offset) { return GetObjectStream(m_pContext, m_nCursor) + offset; }

    // Takes every barline out of the stave (a new score closes each stave
    // with one), so that the records appended make the measures.
    void RemoveBarlines()
    {
        std::uint8_t* record = FirstObject(m_pContext, m_nCursor);
        while (record != nullptr && GetObjectType(record) != OT_SEND) {
            if (GetObjectType(record) != OT_BARL) {
                record = NextObject(m_pContext, m_nCursor);
                continue;
            }
            const int offset = GetObjectOffset(m_pContext, m_nCursor);
            DeleteObjectSpace(m_pContext, m_nCursor, g_VovObjTypes[OT_BARL].m_bSize);
            GoToObject(m_pContext, m_nCursor, offset);
            record = GetCurrentObject(m_pContext, m_nCursor);
        }
    }

    int Barline(int x)
    {
        return Record(OT_BARL,
                      {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 2), 40});
    }

    // A chord at x with its stems and notes; the chord's offset.
    int Chord(int x, const std::vector<StemPlan>& stems, bool grace = false)
    {
        const int chord =
            Record(grace ? OT_GRCN : OT_VRTE,
                   {static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x + 12), 40});
        At(chord)[16] = static_cast<std::uint8_t>(stems.size());
        for (const StemPlan& plan : stems) {
            SRect box = plan.box;
            if (box.right == box.left)
                box = plan.direction == kStemDown ? SRect{static_cast<std::int16_t>(x), 10,
                                                          static_cast<std::int16_t>(x + 10), 40}
                                                  : SRect{static_cast<std::int16_t>(x), 0,
                                                          static_cast<std::int16_t>(x + 10), 30};
            const int stem = Record(OT_STEM, box);
            auto* record = reinterpret_cast<StemRecord*>(At(stem));
            record->m_bValue = plan.value;
            record->m_bShape = static_cast<std::uint8_t>(plan.direction | (plan.notes.size() << 4));
            record->m_bVoice = static_cast<std::uint8_t>(plan.voice);
            for (int type : plan.attachments)
                Record(type);
            for (const NotePlan& note : plan.notes) {
                const int head = Record(OT_NOTE);
                At(head)[9] = static_cast<std::uint8_t>(note.position);
                At(head)[10] = note.placement;
                if (note.tieStart)
                    Record(OT_TIEB);
            }
        }
        return chord;
    }

private:
    ScoreContext* m_pContext;
    int m_nCursor;
};

// A score whose stave 0 is selected in cursor 0, with a host over the score
// and a writer of the stave's records.
struct OneStave {
    TestScore score;
    TestScoreHost host{score};
    StaveWriter writer{score.context, 0};

    OneStave() { EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0)); }
    StaveHeader* stave() { return GetStaveHeader(score.context, 0); }
};

// The same stave placed on its page as a staff of 2280 units wide.
struct PlacedStave : OneStave {
    PlacedStave() { stave()->m_rcStaff = {100, 200, 2380, 240}; }
};
