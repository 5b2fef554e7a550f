#pragma once
// Scores made as the New Document dialog makes them, with records put into
// their staves as the editing operations leave them, exported by
// CNiffExport and read back chunk by chunk through the NIFF tool's JSON.

#include "layout_fixture.h"
#include "niff_test_support.h"
#include "store/records/record_view.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One record's bytes as they lie in a stave's stream.
using RecordBytes = std::vector<std::uint8_t>;

template <class Record> RecordBytes BytesOf(const Record& record)
{
    RecordBytes bytes(sizeof(Record));
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

// A record of a kind with a box: its tag, size and box set, the rest zero.
template <class Record> Record Boxed(const char* tag, int left, int top, int right, int bottom)
{
    Record record{};
    std::memcpy(record.m_Header.m_szTag, tag, 4);
    record.m_Header.m_bSize = sizeof(Record);
    record.m_Header.m_rcBox =
        SRect{std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
    return record;
}

// A part record (no box): its tag and size set.
template <class Record> Record Part(const char* tag)
{
    Record record{};
    std::memcpy(record.m_Header.m_szTag, tag, 4);
    record.m_Header.m_bSize = sizeof(Record);
    return record;
}

// The common records of the tests: a chord of `stems` stems at x, a stem of
// a value (code, dots, shape byte with its head count), a head at a staff
// position.
RecordBytes Chord(int x, int stems = 1);
StemRecord Stem(int x, int code, int heads, std::uint8_t direction = kStemUp, int dots = 0);
RecordBytes Note(int position, std::uint8_t accidental = 0);
RecordBytes Barline(int x, int measure);
RecordBytes TimeSignature(int x, int numerator, int denominator);
// A measure of a stave with a record of every kind the staff walk hands to
// a NIFF writer, between two barlines.
std::vector<RecordBytes> EveryKindStave();

// One chunk of a file's data section as the tool decodes it.
struct NiffChunkRead {
    std::string id;
    int nStaff = 0; // the index of its staff in the file, from 0
    QJsonObject fields;
    QJsonArray tags;

    bool HasTag(int tag) const;
    // The tag's decoded values; empty when the chunk has no such tag.
    QJsonArray Tag(int tag) const;
    int TagValue(int tag) const { return Tag(tag).isEmpty() ? -999 : Tag(tag)[0].toInt(); }
    // A RATIONAL field as "n/d", reduced.
    std::string Rational(const char* field) const;
};

// A RATIONAL as the tool decodes it ([n, d]) as "n/d", reduced.
std::string ReducedRational(const QJsonValue& value);

// Exports the score in variant 'A' .. 'D' to `folder` as "score.nif" (one
// file per score part: MakeScorePartFileName) or "score.fin"; the path
// chosen. The test fails when the export does.
class CScore;
std::string ExportNiffVariant(CScore& score, const CTempFolder& folder, char variant);

struct ExportedScore {
    ExportedScore(int staves = 1, int systems = 1);
    LayoutDoc doc;

    ScoreContext* Context() { return doc.Context(); }
    // Puts the records, in order, at the end of the stave's stream (before
    // its end record); their offsets in the stream.
    std::vector<int> Append(int system, int stave, const std::vector<RecordBytes>& records);
    // Cursor 0 on the stave, for the object cursors.
    void SelectStave(int system, int stave);
    // Exports in variant 'A' .. 'D' to `folder` and returns the file's path;
    // the test fails when the export does.
    std::string Export(const CTempFolder& folder, char variant = 'C');
};

// The chunks of the data section of the file, in file order, staff lists
// and their headers left out.
std::vector<NiffChunkRead> ReadDataChunks(const std::string& path);
// The chunks of staff `staff` (counted over the file from 0) after its
// header and name: its own objects.
std::vector<NiffChunkRead> StaffObjects(const std::vector<NiffChunkRead>& chunks, int staff = 0);
std::vector<std::string> IdsOf(const std::vector<NiffChunkRead>& chunks);
