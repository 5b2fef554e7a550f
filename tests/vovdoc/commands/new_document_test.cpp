#include "dialogs/bracket_dlg.h"
#include "dialogs/new_doc_dialog.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/srect.h"
#include "store/stave_block.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int kWalk = 3;

// The staff records of one stave of a score, copied out of its stream.
struct StaveRecords {
    std::vector<ClefRecord> clefs;
    std::vector<BarlineRecord> barlines;
    std::vector<TimeSignatureRecord> times;
    SRect rect{};
    std::uint16_t group = 0;
};

template <class Record> Record copyOf(const std::uint8_t* at)
{
    Record record;
    std::memcpy(&record, at, sizeof record);
    return record;
}

// Every stave of score part 0, system by system across the pages.
std::vector<StaveRecords> readSystems(ScoreContext* context)
{
    std::vector<StaveRecords> systems;
    ResetCursor(context, kWalk);
    if (!SelectScorePart(context, kWalk, 0))
        return systems;
    for (int page = 0; SelectPage(context, kWalk, page); ++page) {
        for (int system = 0; SelectSystem(context, kWalk, system); ++system) {
            if (!SelectStave(context, kWalk, 0))
                continue;
            StaveRecords stave;
            stave.rect = *GetStaveRect(context, kWalk);
            stave.group = GetLevelStaffTable(context, kWalk)->m_aEntries[0].m_wGroupBits;
            const std::uint8_t* stream = GetObjectStream(context, kWalk);
            const int last = GetStaveHeader(context, kWalk)->m_nLastObject;
            for (int at = 0; at <= last && stream[at + 4] != 0; at += stream[at + 4]) {
                const int type = GetObjectType(stream + at);
                if (type == OT_CLEF)
                    stave.clefs.push_back(copyOf<ClefRecord>(stream + at));
                else if (type == OT_BARL)
                    stave.barlines.push_back(copyOf<BarlineRecord>(stream + at));
                else if (type == OT_TMSG)
                    stave.times.push_back(copyOf<TimeSignatureRecord>(stream + at));
            }
            systems.push_back(stave);
            UnselectStave(context, kWalk);
        }
        UnselectSystem(context, kWalk);
    }
    ResetCursor(context, kWalk);
    return systems;
}

} // namespace

// File > New with the record of a fresh installation: eight one-staff
// systems, each opening with a placed treble clef and a plain barline at
// both edges, common time four spaces into the first system only, the
// staff grouped as a grand staff of one; the document is unmodified, has
// nothing to undo, and its MIDI image is rebuilt once after the build.
TEST(NewDocument, TheDefaultRecordMakesAnEditableScore)
{
    RecordingMidiLink link;
    link.m_bBind = true;
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    EXPECT_EQ(record.m_nSystemType, 0) << "the stored type 63 reads as Solo / Part";
    EXPECT_EQ(record.m_strTitle, "Untitled");
    EXPECT_EQ(record.m_nTempo, 120);
    ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);

    ScoreContext* context = doc.GetScore()->GetContext();
    const std::vector<StaveRecords> systems = readSystems(context);
    ASSERT_EQ(systems.size(), 8u);
    for (std::size_t n = 0; n < systems.size(); ++n) {
        SCOPED_TRACE("system " + std::to_string(n));
        const StaveRecords& stave = systems[n];
        const int height = stave.rect.bottom - stave.rect.top;
        const int space = (height + 2) / 4;
        const int unit = (height + 16) / 32;
        ASSERT_EQ(stave.clefs.size(), 1u);
        EXPECT_EQ(stave.clefs[0].m_bClef, 1) << "treble";
        EXPECT_FALSE(IsSRectEmpty(stave.clefs[0].m_Header.m_rcBox)) << "placed";
        ASSERT_EQ(stave.barlines.size(), 2u);
        EXPECT_EQ(stave.barlines[0].m_bKind, 129);
        EXPECT_EQ(stave.barlines[1].m_bKind, 129);
        // Where a placed barline stands: its box's left plus its anchor.
        const auto placedX = [](const BarlineRecord& b) {
            return b.m_Header.m_rcBox.left + b.m_Header.m_nAnchorDx;
        };
        EXPECT_EQ(placedX(stave.barlines[0]), 0) << "left edge";
        EXPECT_EQ(placedX(stave.barlines[1]), stave.rect.right - stave.rect.left - unit)
            << "right edge";
        EXPECT_EQ(stave.group & 0x0770, 0x0700) << "a grand staff of one, no brace";
        if (n == 0) {
            ASSERT_EQ(stave.times.size(), 1u);
            EXPECT_EQ(stave.times[0].m_bNumerator, 0);
            EXPECT_EQ(stave.times[0].m_bDenominator, 4);
            EXPECT_EQ(stave.times[0].m_nX, 4 * space);
        } else {
            EXPECT_TRUE(stave.times.empty());
        }
    }
    EXPECT_EQ(doc.m_nBracketing, ID_BRACKETING_GRAND_STAFF);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(CanUndo(doc.GetHeader()), 0);
    EXPECT_EQ(link.m_nRebuilds, 1);
    EXPECT_EQ(link.m_aBound.size(), 1u) << "bound once";
    EXPECT_TRUE(link.m_bSync) << "MIDI sync is on again";
}
