#pragma once
// A system of four staves for the system-wide operations: staves 400 wide
// and 40 high at page x 100, tops 200, 300, 400 and 500 (gaps of 60 below
// each), in a system rectangle from y 180 (a gap of 20 above the first
// stave) to 560. Each stave opens with a treble clef at 5..25 and ends at x
// 399. Cursor 0 stands on stave 0; the score's host places key signatures
// 20 wide and time signatures 10 wide. A score of more systems on the page
// repeats the first one's shape in each.

#include "store/note_layout_fixture.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"

#include <cstdint>
#include <vector>

struct SystemOfStaves {
    static constexpr int kLeft = 100;
    static constexpr int kHeight = 40;
    static constexpr int kPitch = 100;
    static constexpr int kGap = 60;

    TestScore score;
    TestScoreHost host{score};
    HostLookupScope lookup{host, score.context};
    std::int16_t savedResUnit = g_nResUnit;

    explicit SystemOfStaves(int staves = 4, int systems = 1)
        : score(ScoreShape{1, 1, systems, staves})
    {
        g_nResUnit = 4;
        GiveStaffTables(score, staves);
        for (int system = 0; system < systems; ++system) {
            SelectIn(system, 0);
            SystemStaffTable* table = GetStaffTable(score.context, 0);
            for (int i = 0; i < staves; ++i)
                table->m_aEntries[i].m_nGapBelow = kGap;
            for (int i = 0; i < staves; ++i) {
                SelectIn(system, i);
                const auto top = static_cast<std::int16_t>(200 + kPitch * i);
                GetStaveHeader(score.context, 0)->m_rcStaff = {
                    kLeft, top, kLeft + 400, static_cast<std::int16_t>(top + kHeight)};
                Object(0)->m_rcBox = {-9, 0, -8, kHeight};
                Object(18)->m_rcBox = {399, 0, 400, kHeight};
                Object(18)->m_nAnchorDx = 0;
                const int clef = Writer().Record(OT_CLEF, Box(5, 25));
                At(clef)[16] = 1;
            }
            score.context->m_aCursors[0].m_pSystem->m_rcSystem = {
                kLeft, 180, kLeft + 400,
                static_cast<std::int16_t>(200 + kPitch * (staves - 1) + 60)};
        }
        Select(0);
    }
    ~SystemOfStaves() { g_nResUnit = savedResUnit; }
    SystemOfStaves(const SystemOfStaves&) = delete;
    SystemOfStaves& operator=(const SystemOfStaves&) = delete;

    ScoreContext* context() { return score.context; }
    void Select(int stave) { SelectIn(0, stave); }
    void SelectIn(int system, int stave)
    {
        EXPECT_TRUE(score.SelectStave(0, 0, 0, system, stave));
    }
    StaveWriter Writer() { return StaveWriter(score.context, 0); }
    std::uint8_t* At(int offset) { return GetObjectStream(score.context, 0) + offset; }
    VovObject* Object(int offset) { return reinterpret_cast<VovObject*>(At(offset)); }
    static SRect Box(int left, int right)
    {
        return {static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(right), kHeight};
    }
    // The page point at stave-relative x in the middle of stave i.
    static SPoint Point(int x, int stave = 0)
    {
        return {static_cast<std::int16_t>(kLeft + x),
                static_cast<std::int16_t>(200 + kPitch * stave + kHeight / 2)};
    }
    // The offsets of the records of the type in stave i, in order; cursor 0
    // is left on stave i.
    std::vector<int> Offsets(int stave, int type)
    {
        Select(stave);
        std::vector<int> offsets;
        const StaveHeader* header = GetStaveHeader(score.context, 0);
        for (int at = 0; at <= header->m_nLastObject && At(at)[4] != 0; at += GetObjectSize(At(at)))
            if (GetObjectType(At(at)) == type)
                offsets.push_back(at);
        return offsets;
    }
    // The x of every record of the type in stave i.
    std::vector<int> Xs(int stave, int type)
    {
        std::vector<int> xs;
        for (int offset : Offsets(stave, type))
            xs.push_back(GetObjectX(At(offset)));
        return xs;
    }
    // The bytes of stave i's stream.
    std::vector<std::uint8_t> Stream(int stave)
    {
        Select(stave);
        const std::uint8_t* stream = At(0);
        return {stream, stream + GetStaveHeader(score.context, 0)->m_nUsed};
    }
    // Appends a barline record at x with the box the barline tools give.
    int Barline(int stave, int x, int kind = 129)
    {
        Select(stave);
        const int offset = Writer().Record(OT_BARL, Box(x - 4, x + 4));
        Object(offset)->m_nAnchorDx = 4;
        auto* barline = reinterpret_cast<BarlineRecord*>(At(offset));
        barline->m_bKind = static_cast<std::uint8_t>(kind);
        barline->m_nX = static_cast<std::int16_t>(x);
        return offset;
    }
};
