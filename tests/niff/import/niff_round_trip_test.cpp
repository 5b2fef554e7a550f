// Scores exported in variants A, B and C and imported again keep their
// frame: pages, systems, staves, staff groups, barline kinds and endings.

#include "dialogs/staff_groups.h"
#include "niff/import/niff_import.h"
#include "niff_export_fixture.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

struct BarlineSeen {
    int nKind;
    int nEnding;
    int nCount;
    bool operator==(const BarlineSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BarlineSeen& b)
{
    return out << "{" << b.nKind << ", " << b.nEnding << ", " << b.nCount << "}";
}

// Every stave's barlines, in score order.
std::vector<std::vector<BarlineSeen>> barlinesOf(ScoreContext& context)
{
    std::vector<std::vector<BarlineSeen>> staves;
    ForEachStaveBlock(context, [&](std::uint8_t* block) {
        std::vector<BarlineSeen>& seen = staves.emplace_back();
        ForEachRecordInBlock(block, [&](std::uint8_t* record) {
            if (std::memcmp(record, "barl", 4) == 0) {
                const BarlineRecord& barline = BarlineView(record);
                seen.push_back({barline.m_bKind, barline.m_bRepeats, barline.m_bRepeatValue});
            }
        });
    });
    return staves;
}

struct Frame {
    std::vector<int> aSystemsPerPage;
    std::vector<int> aStavesPerSystem;
    std::vector<std::uint16_t> aGroupWords; // master entries, groups only
};

Frame frameOf(CScore& score)
{
    Frame frame;
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page); ++page) {
        frame.aSystemsPerPage.push_back(GetSystemCount(context, 3));
        for (int system = 0; SelectSystem(context, 3, system); ++system)
            frame.aStavesPerSystem.push_back(GetStaveCount(context, 3));
    }
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    const SystemStaffTable* master = GetStaffTable(context, 3);
    for (int k = 0; master != nullptr && k < master->m_nCount; ++k)
        frame.aGroupWords.push_back(std::uint16_t(master->m_aEntries[k].m_wGroupBits & 0x770));
    ResetCursor(context, 3);
    return frame;
}

TEST(NiffImportRoundTrip, TheFrameOfAnExportedScoreComesBack)
{
    ExportedScore score(2, 2);
    // Every barline kind, nine a system, on both staves; two endings.
    std::vector<BarlineSeen> written[2];
    for (int system = 0; system < 2; ++system) {
        std::vector<RecordBytes> records;
        for (int i = 0; i < 9; ++i) {
            RecordBytes bytes = Barline(150 + 180 * i, 1 + 9 * system + i);
            BarlineRecord& barline = BarlineView(bytes.data());
            barline.m_bKind = std::uint8_t(129 + 9 * system + i);
            if (system == 0 && i == 2) {
                barline.m_bRepeats = 0x01;
                barline.m_bRepeatValue = 1;
            }
            records.push_back(bytes);
            written[system].push_back(
                {barline.m_bKind, barline.m_bRepeats, barline.m_bRepeatValue});
        }
        for (int stave = 0; stave < 2; ++stave)
            score.Append(system, stave, records);
    }
    if (SystemStaffTable* master = score.doc.Score().GetMasterStaffTable(0)) {
        ScoreContext* context = score.Context();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        master = GetStaffTable(context, 0);
        ASSERT_NE(master, nullptr);
        master->m_aEntries[0].m_wGroupBits =
            std::uint16_t((master->m_aEntries[0].m_wGroupBits & ~0x770) | 0x330);
        master->m_aEntries[1].m_wGroupBits =
            std::uint16_t((master->m_aEntries[1].m_wGroupBits & ~0x770) | 0x550);
        ApplyStaffGroups(score.doc.Score(), 0);
        ResetCursor(context, 0);
    }
    const Frame before = frameOf(score.doc.Score());
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        const std::string path = score.Export(folder, variant);
        ScriptedMessageBox box;
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        CNiffImport importer(doc, nullptr);
        ASSERT_TRUE(importer.Import(path));
        EXPECT_TRUE(box.Calls().empty());
        const Frame after = frameOf(*doc.GetScore());
        EXPECT_EQ(after.aSystemsPerPage, before.aSystemsPerPage);
        EXPECT_EQ(after.aStavesPerSystem, before.aStavesPerSystem);
        EXPECT_EQ(after.aGroupWords, before.aGroupWords);
        const std::vector<std::vector<BarlineSeen>> staves =
            barlinesOf(*doc.GetScore()->GetContext());
        ASSERT_EQ(staves.size(), 4u);
        for (int s = 0; s < 4; ++s) {
            // 0x8d (141) is not written.
            std::vector<BarlineSeen> expected;
            for (const BarlineSeen& b : written[s / 2])
                if (b.nKind != 0x8d)
                    expected.push_back(b);
            EXPECT_EQ(staves[std::size_t(s)], expected) << "stave " << s;
        }
    }
}

} // namespace
