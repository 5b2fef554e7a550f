/*
 * Creates a one-staff document through the program's own new-document call, removes the records
 * that would get in a test's way, and offers helpers to write notes, keys, barlines and a stray
 * tie end. A test takes one writer from Writer() and adds records from left to right. The readers
 * work on a fresh byte copy of the stave, so their results can be kept and compared with those
 * taken after the command.
 */
#pragma once
// A score document of one staff in the treble clef, made as File > New
// makes it, for the Transpose command: records are written through cursor
// 1 and read back through cursor 3, so that cursor 0 stays the command's.

#include "dialogs/new_doc_dialog.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"
#include "transposition/transpose_pitch.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kWriteCursor = 1;
inline constexpr int kReadCursor = 3;

struct TransposeScore {
    TransposeScore()
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        record.m_StaffTable.m_nCount = 1;
        record.m_nStavesPerSystem = 1;
        record.m_nSystems = 1;
        // EXPECT is used because the fatal ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(CreateFromNewDocDialog(doc, record), 1);
        // The new staff's time signature and empty measure go, so that a
        // key written next follows the clef, as in a real staff.
        select(kWriteCursor);
        // A deletion moves the records behind it, so the walk starts again from the first object
        // after each one and ends with a pass that finds nothing.
        for (bool found = true; found;) {
            found = false;
            for (const std::uint8_t* at = FirstObject(context(), kWriteCursor); at != nullptr;
                 at = NextObject(context(), kWriteCursor))
                if (HasTag(at, "barl") || HasTag(at, "tmsg")) {
                    // The size is read from the record itself, so it has to be taken before the
                    // record is gone; the pointer is not used afterwards.
                    DeleteObjectSpace(context(), kWriteCursor, RecordSizeOf(at));
                    found = true;
                    break;
                }
        }
        ResetCursor(context(), kWriteCursor);
        ResetCursor(context(), 0);
    }
    ScoreContext* context() { return doc.GetScore()->GetContext(); }

    StaveWriter Writer()
    {
        select(kWriteCursor);
        return StaveWriter(context(), kWriteCursor);
    }
    void Note(StaveWriter& writer, int x, int position)
    {
        writer.Chord(x, {StemWithNotes({position})});
    }
    void Key(StaveWriter& writer, int x, int count)
    {
        const int at = writer.Record(OT_KYSG, {static_cast<std::int16_t>(x), 0,
                                               static_cast<std::int16_t>(x + 20), 80});
        KeySignatureRecord& key = KeySignatureView(writer.At(at));
        // The sign goes into the kind and the size into the count: -6 becomes kind 1 with count 6,
        // and 2 becomes kind 16 with count 2. Keys() turns the pair back into a signed number.
        key.m_bKind = count < 0 ? 1 : 16;
        key.m_bCount = static_cast<std::uint8_t>(std::abs(count));
    }
    void Barline(StaveWriter& writer, int x, int measure)
    {
        // The writer gives the new barline's place, and the number is then set in the record
        // itself. It names the measure that starts at this barline.
        BarlineView(writer.At(writer.Barline(x))).m_nMeasure = static_cast<std::int16_t>(measure);
    }
    // A tie end with nothing to start it: the tie check removes it.
    void LooseTieEnd(StaveWriter& writer, int x)
    {
        const int tie = writer.Record(OT_TIE_END, {static_cast<std::int16_t>(x), 0,
                                                   static_cast<std::int16_t>(x + 30), 10});
        // The other helpers write no curve with this id, so the end stays without a partner.
        CurveView(writer.At(tie)).m_wId = 77;
    }

    // The stave's bytes, record by record.
    std::vector<std::uint8_t> Bytes()
    {
        select(kReadCursor);
        const std::uint8_t* stream = GetObjectStream(context(), kReadCursor);
        const int last = GetStaveHeader(context(), kReadCursor)->m_nLastObject;
        // m_nLastObject is where the last record starts, not where the data ends, so that record's
        // size is added: a last record of 40 bytes at 300 gives 340 bytes.
        std::vector<std::uint8_t> bytes(stream, stream + last + RecordSizeOf(stream + last));
        ResetCursor(context(), kReadCursor);
        return bytes;
    }
    std::vector<std::string> Tags()
    {
        std::vector<std::string> tags;
        forEach([&](const std::uint8_t* record) {
            // The length is given, so the tag needs no closing zero.
            tags.emplace_back(RecordHeaderOf(record).m_szTag, 4);
        });
        return tags;
    }
    std::vector<int> NotePositions()
    {
        std::vector<int> positions;
        forEach([&](const std::uint8_t* record) {
            if (HasTag(record, "not~"))
                positions.push_back(NoteView(record).m_bPosition);
        });
        return positions;
    }
    std::vector<int> Keys()
    {
        // A staff without a signature gives an empty list, which is how C major appears.
        std::vector<int> keys;
        forEach([&](const std::uint8_t* record) {
            if (HasTag(record, "kysg"))
                keys.push_back(KeyOfSignature(KeySignatureView(record).m_bKind,
                                              KeySignatureView(record).m_bCount));
        });
        return keys;
    }

    CEMFDoc doc;

private:
    void select(int cursor)
    {
        ResetCursor(context(), cursor);
        // Each level is chosen inside the one before, so the order runs from part to stave, and
        // the first failure stops the chain.
        EXPECT_TRUE(SelectScorePart(context(), cursor, 0) != 0 && SelectPage(context(), cursor, 0) != 0 &&
                    SelectSystem(context(), cursor, 0) != 0 && SelectStave(context(), cursor, 0) != 0);
    }
    template <class Visit> void forEach(Visit visit)
    {
        // The visitor gets pointers into this local copy, so it must take what it needs during the
        // call and keep no pointer.
        const std::vector<std::uint8_t> bytes = Bytes();
        // A record size of zero ends the walk, which would otherwise stay at the same offset for
        // ever.
        for (std::size_t at = 0; at < bytes.size() && RecordSizeOf(bytes.data() + at) > 0;
             at += RecordSizeOf(bytes.data() + at))
            visit(bytes.data() + at);
    }
};
