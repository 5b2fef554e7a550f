/*
 * Builds a score in memory for a test to fill, run a pass on and read back. The constructor lays
 * out the staffs, a writer adds records to one stave, and the readers walk that stave's stream and
 * return its records in order. Writers and readers both select their stave through the write
 * cursor, so they share its position, while a selection made on cursor 0 survives them.
 */
#pragma once
// A score of the shape for the passes: every stave 80 units high (a staff
// space of 20) and 2000 wide, records written through cursor 1 so that
// cursor 0 stays the passes' own.

#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

inline constexpr int kWriteCursor = 1;

struct PassScore {
    explicit PassScore(ScoreShape shape = {}) : store(shape), score(store.header, store.context)
    {
        GiveStaffTables(store, shape.staves);
        for (int page = 0; page < shape.pages; ++page)
            for (int system = 0; system < shape.systems; ++system)
                for (int stave = 0; stave < shape.staves; ++stave) {
                    EXPECT_TRUE(store.SelectStave(kWriteCursor, 0, page, system, stave));
                    // Staves stand 200 apart: stave 0 spans 600 to 680 and stave 1 spans 800 to
                    // 880.
                    const int top = 600 + 200 * stave;
                    GetStaveHeader(store.context, kWriteCursor)->m_rcStaff = {
                        100, static_cast<std::int16_t>(top), 2100, static_cast<std::int16_t>(top + 80)};
                }
        ResetCursor(store.context, 0);
    }
    // A writer of the stave (cursor 1 selects it).
    StaveWriter Writer(int page = 0, int system = 0, int stave = 0)
    {
        EXPECT_TRUE(store.SelectStave(kWriteCursor, 0, page, system, stave));
        return StaveWriter(store.context, kWriteCursor);
    }
    // The records of the stave: offset and tag, in order.
    struct Seen {
        int nOffset;
        std::string tag;
        // Points into the stave's own stream, so a write through it changes the score. Fetch the
        // records again after a pass that may insert or delete.
        std::uint8_t* bytes;
    };
    std::vector<Seen> Records(int page = 0, int system = 0, int stave = 0)
    {
        EXPECT_TRUE(store.SelectStave(kWriteCursor, 0, page, system, stave));
        std::vector<Seen> seen;
        std::uint8_t* stream = GetObjectStream(store.context, kWriteCursor);
        const int last = GetStaveHeader(store.context, kWriteCursor)->m_nLastObject;
        // The last object's offset is that of a record still to be read, hence <=. A size of 0
        // would never advance, so it ends the walk.
        for (int at = 0; at <= last && RecordSizeOf(stream + at) > 0; at += RecordSizeOf(stream + at))
            seen.push_back({at, std::string(RecordHeaderOf(stream + at).m_szTag, 4), stream + at});
        return seen;
    }
    std::vector<Seen> Tagged(const char* tag, int page = 0, int system = 0, int stave = 0)
    {
        std::vector<Seen> found;
        for (const Seen& record : Records(page, system, stave))
            if (record.tag == tag)
                found.push_back(record);
        return found;
    }

    // Declared before the score, which is constructed from its header and context.
    TestScore store;
    CScore score;
    RecordingMidiLink midi;
};

inline bool IsMarked(const std::uint8_t* record)
{
    return (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
}
