#pragma once
// One stave of a system, written record by record, its stave selected: the
// ground of the tests of Edit > Special's commands.

#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

struct CommandStave {
    CommandStave() : score(store.header, store.context), writer(store.context, 0)
    {
        GiveStaffTables(store, 1);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        GetStaveHeader(store.context, 0)->m_rcStaff = {100, 600, 2100, 680};
        GetScoreCursor(store.context, 0)->m_pStave[0] |= kNodeSelected;
    }
    // A one-stem chord at x of the value, its stem selected; the stem's
    // offset.
    int Stem(int x, std::uint8_t value, std::uint8_t direction = kStemUp, bool selected = true)
    {
        StemPlan plan = StemWithNotes({130}, 0, direction);
        plan.value = value;
        const int chord = writer.Chord(x, {plan});
        const int stem = chord + static_cast<int>(sizeof(ChordRecord));
        if (selected)
            writer.At(stem)[5] |= kObjSelected;
        return stem;
    }
    std::vector<std::uint8_t> StaveBytes()
    {
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        return {StaveStreamOf(block), StaveStreamOf(block) + StaveHeaderOf(block)->m_nUsed};
    }
    // The stems of the stave in stream order, and the count of a tag.
    std::vector<const StemRecord*> Stems()
    {
        std::vector<const StemRecord*> stems;
        forEach([&](const std::uint8_t* record) {
            if (HasTag(record, "stem"))
                stems.push_back(reinterpret_cast<const StemRecord*>(record));
        });
        return stems;
    }
    int Count(const char* tag)
    {
        int count = 0;
        forEach([&](const std::uint8_t* record) { count += HasTag(record, tag) ? 1 : 0; });
        return count;
    }

    TestScore store;
    CScore score;
    StaveWriter writer;
    RecordingMidiLink midi;

private:
    template <typename Visit> void forEach(Visit&& visit)
    {
        const std::vector<std::uint8_t> bytes = StaveBytes();
        for (std::size_t at = 0; at + 8 <= bytes.size();) {
            const std::uint8_t* record = GetObjectStream(store.context, 0) + at;
            visit(record);
            if (GetObjectSize(record) <= 0)
                break;
            at += static_cast<std::size_t>(GetObjectSize(record));
        }
    }
};
