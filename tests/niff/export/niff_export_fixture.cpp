/*
 * Builds small scores out of hand-made stave records, exports them and reads the files back for
 * the NIFF tests. The builders yield records as structs or bytes; ExportedScore::Append copies the
 * bytes into a stave, and Export writes the file and has the NIFF tool check it. ReadDataChunks
 * flattens the tool's JSON into chunks that carry a staff index, and filters such as StaffObjects,
 * OfKind and SliceTimes narrow that list down. Records have to be appended before the export, and
 * Append and SelectStave both move cursor 0 of the document's shared context.
 */
#include "niff_export_fixture.h"

#include "niff/export/niff_export.h"
#include "niff_export_test_support.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/default_tables.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>

// The callers follow the chord with as many stem records as this count says; the function does not
// add them itself.
RecordBytes Chord(int x, int stems)
{
    ChordRecord chord = Boxed<ChordRecord>("vrte", x, 0, x + 30, 100);
    chord.m_bStems = std::uint8_t(stems);
    return BytesOf(chord);
}

// The shape byte holds the head count in its high four bits and the direction below, so one head
// gives 0x10 plus the direction. With no heads the whole byte is zero, which is how the tests
// write a rest. The struct is returned instead of its bytes so that callers can still set flag,
// beam or voice fields before BytesOf.
StemRecord Stem(int x, int code, int heads, std::uint8_t direction, int dots)
{
    StemRecord stem = Boxed<StemRecord>("stem", x, 20, x + 20, 90);
    stem.m_bValue = std::uint8_t(code);
    stem.m_bDots = std::uint8_t(dots);
    stem.m_bShape = std::uint8_t(heads << 4 | (heads > 0 ? direction : 0));
    return stem;
}

// A note keeps its tag and size directly in the record, with no m_Header, so neither Boxed nor
// Part can build it.
RecordBytes Note(int position, std::uint8_t accidental)
{
    NoteRecord note{};
    std::memcpy(note.m_szTag, "not~", 4);
    note.m_bSize = sizeof(NoteRecord);
    note.m_bPosition = std::uint8_t(position);
    note.m_bAccidental = accidental;
    return BytesOf(note);
}

// The x is stored twice, in the box and in m_nX, and the two have to agree.
RecordBytes Barline(int x, int measure)
{
    BarlineRecord barline = Boxed<BarlineRecord>("barl", x, 0, x + 2, 100);
    barline.m_nX = std::int16_t(x);
    barline.m_nMeasure = std::int16_t(measure);
    barline.m_bKind = 0x81;
    return BytesOf(barline);
}

// The denominator is stored as it is written, so 3/4 is passed as 3 and 4 and not as a power of
// two.
RecordBytes TimeSignature(int x, int numerator, int denominator)
{
    TimeSignatureRecord time = Boxed<TimeSignatureRecord>("tmsg", x, 0, x + 30, 100);
    time.m_bNumerator = std::uint8_t(numerator);
    time.m_bDenominator = std::uint8_t(denominator);
    return BytesOf(time);
}

bool NiffChunkRead::HasTag(int tag) const
{
    for (const QJsonValue& value : tags)
        if (value.toObject()["id"].toInt() == tag)
            return true;
    return false;
}

// An empty array can mean a missing tag or a tag without values; HasTag tells the two apart. If an
// id occurs twice, the first one counts.
QJsonArray NiffChunkRead::Tag(int tag) const
{
    for (const QJsonValue& value : tags)
        if (value.toObject()["id"].toInt() == tag)
            return value.toObject()["values"].toArray();
    return {};
}

// Dividing by the greatest common divisor makes the text comparable: [2, 8] gives "1/4", and [0,
// 4] gives "0/1" because gcd(0, 4) is 4. A zero denominator is left as it is, so a value that is
// no pair comes out as "0/0" and fails a comparison instead of dividing by zero.
std::string ReducedRational(const QJsonValue& value)
{
    const QJsonArray pair = value.toArray();
    int num = pair[0].toInt();
    int den = pair[1].toInt();
    if (den != 0) {
        const int divisor = std::gcd(num, den);
        if (divisor > 1) {
            num /= divisor;
            den /= divisor;
        }
    }
    return std::to_string(num) + "/" + std::to_string(den);
}

std::string NiffChunkRead::Rational(const char* field) const
{
    return ReducedRational(fields[field]);
}

ExportedScore::ExportedScore(int staves, int systems)
    : doc(LayoutSettings(1, kSystemTypeSolo, staves, systems))
{
}

// The selection goes from the outside in: part, page, system, stave. The ASSERT macros return from
// this void function alone, so after a failure the caller carries on with the cursor wherever it
// stopped.
void ExportedScore::SelectStave(int system, int stave)
{
    ScoreContext* context = Context();
    ResetCursor(context, 0);
    ASSERT_NE(SelectScorePart(context, 0, 0), 0);
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    ASSERT_NE(SelectSystem(context, 0, system), 0);
    ASSERT_NE(::SelectStave(context, 0, stave), 0);
}

// Makes room for all the records with one insertion and copies them in back to back. The offsets
// are summed from the record sizes: with a first offset of 100 and sizes of 20 and 16 they are 100
// and 120.
std::vector<int> ExportedScore::Append(int system, int stave,
                                       const std::vector<RecordBytes>& records)
{
    ScoreContext* context = Context();
    SelectStave(system, stave);
    std::size_t size = 0;
    for (const RecordBytes& record : records)
        size += record.size();
    // The end record's offset has to be read before the insertion, since it is the place where the
    // first new record will lie.
    const int first = GetStaveHeader(context, 0)->m_nLastObject;
    GoToObject(context, 0, first);
    std::uint8_t* at = InsertObjectSpace(context, 0, int(size));
    EXPECT_NE(at, nullptr);
    std::vector<int> offsets;
    int offset = first;
    for (const RecordBytes& record : records) {
        offsets.push_back(offset);
        offset += int(record.size());
        // Without space nothing is copied, but the offsets are still filled in, so a caller that
        // indexes them stays in range after the failed expectation.
        if (at == nullptr)
            continue;
        std::memcpy(at, record.data(), record.size());
        at += record.size();
    }
    // Cursor 0 does not stay on the stave; a test that goes on to walk the objects calls
    // SelectStave again.
    ResetCursor(context, 0);
    return offsets;
}

// Variants A to C go through ExportParts and differ in its four flags: none set, all set, or just
// the first. D writes one file through ExportFile. A failed export is reported with its letter,
// and the path is returned all the same.
std::string ExportNiffVariant(CScore& score, const CTempFolder& folder, char variant)
{
    const std::string path = folder.Path(variant == 'D' ? "score.fin" : "score.nif");
    CNiffExport exporter(score);
    // Starts as a failure, so that success has to come from the exporter, which reports it as 0.
    int result = -1;
    switch (variant) {
    case 'A':
        result = exporter.ExportParts(path, false, false, false, false);
        break;
    case 'B':
        result = exporter.ExportParts(path, true, true, true, true);
        break;
    case 'C':
        result = exporter.ExportParts(path, true, false, false, false);
        break;
    default:
        result = exporter.ExportFile(path);
        break;
    }
    EXPECT_EQ(result, 0) << "variant " << variant;
    return path;
}

// The tool's check runs on each export, so a test that looks at a few chunks still fails when the
// file as a whole is malformed. The tool's output goes into the failure message.
std::string ExportedScore::Export(const CTempFolder& folder, char variant)
{
    const std::string path = ExportNiffVariant(doc.Score(), folder, variant);
    const ToolRun check = RunNiffTool({"check", "--symbols", path});
    EXPECT_EQ(check.nExit, 0) << "variant " << variant << ": " << check.strOutput;
    return path;
}

// Walks the nested lists depth first, which keeps the file order, and records the leaves. A member
// with a "members" array is a list: it is entered but not added to the result.
std::vector<NiffChunkRead> ReadDataChunks(const std::string& path)
{
    const ToolRun parse = RunNiffTool({"parse", path});
    EXPECT_EQ(parse.nExit, 0);
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(parse.strOutput)).object();
    std::vector<NiffChunkRead> chunks;
    // Counts the staff lists met so far over the whole file. It starts at -1 so that the first
    // staff gets 0, and chunks that come before any staff keep -1 and match no staff in
    // StaffObjects.
    int staff = -1;
    // A std::function, because the lambda has to call itself by name; it captures the counter and
    // the result by reference, so all levels of the recursion share them.
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
        for (const QJsonValue& value : node["members"].toArray()) {
            const QJsonObject member = value.toObject();
            if (member.contains("members")) {
                if (member["type"].toString() == "staf")
                    ++staff;
                visit(member);
                continue;
            }
            NiffChunkRead chunk;
            chunk.id = member["id"].toString().toStdString();
            chunk.nStaff = staff;
            chunk.fields = member["fields"].toObject();
            chunk.tags = member["tags"].toArray();
            chunks.push_back(chunk);
        }
    };
    for (const QJsonValue& value : root["members"].toArray())
        if (value.toObject()["type"].toString() == "data")
            visit(value.toObject());
    return chunks;
}

std::vector<NiffChunkRead> StaffObjects(const std::vector<NiffChunkRead>& chunks, int staff)
{
    std::vector<NiffChunkRead> objects;
    for (const NiffChunkRead& chunk : chunks) {
        // A text chunk is dropped when it has tag 41, which marks the staff's name; other texts
        // are objects of the stave and stay in.
        if (chunk.nStaff != staff || chunk.id == "sthd" || (chunk.id == "text" && chunk.HasTag(41)))
            continue;
        objects.push_back(chunk);
    }
    return objects;
}

std::vector<std::string> IdsOf(const std::vector<NiffChunkRead>& chunks)
{
    std::vector<std::string> ids;
    for (const NiffChunkRead& chunk : chunks)
        ids.push_back(chunk.id);
    return ids;
}

std::string Joined(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
        text += id + " ";
    return text;
}

std::vector<NiffChunkRead> OfKind(const std::vector<NiffChunkRead>& chunks, const std::string& id)
{
    std::vector<NiffChunkRead> found;
    for (const NiffChunkRead& chunk : chunks)
        if (chunk.id == id)
            found.push_back(chunk);
    return found;
}

// Gives the start times of one type of time slice in file order, reduced, so that a test can
// compare the whole rhythm with one list such as 0/1, 1/8, 1/4.
std::vector<std::string> SliceTimes(const std::vector<NiffChunkRead>& chunks, int type)
{
    std::vector<std::string> times;
    for (const NiffChunkRead& chunk : OfKind(chunks, "tmsl"))
        if (chunk.fields["type"].toInt() == type)
            times.push_back(chunk.Rational("start time"));
    return times;
}

std::vector<int> Values(const QJsonArray& array)
{
    std::vector<int> values;
    for (const QJsonValue& value : array)
        values.push_back(value.toInt());
    return values;
}

std::string StringAt(const std::string& path, int offset)
{
    const ToolRun parse = RunNiffTool({"parse", path});
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(parse.strOutput)).object();
    std::function<std::string(const QJsonObject&)> find =
        [&](const QJsonObject& node) -> std::string {
        if (node["id"].toString() == "stbl") {
            for (const QJsonValue& entry : node["strings"].toArray())
                if (entry.toObject()["offset"].toInt() == offset)
                    return entry.toObject()["text"].toString().toStdString();
            // This differs from "<absent>" on purpose of the loop below: it ends the search at the
            // first table instead of moving on to the next member.
            return "<none>";
        }
        for (const QJsonValue& member : node["members"].toArray()) {
            const std::string found = find(member.toObject());
            if (found != "<absent>")
                return found;
        }
        return "<absent>";
    };
    return find(root);
}

std::vector<RecordBytes> Concat(std::initializer_list<std::vector<RecordBytes>> parts)
{
    std::vector<RecordBytes> all;
    for (const std::vector<RecordBytes>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

namespace
{

// A line's start and its continuation are separate records tied by the id: "dyna" and "dyn-" share
// 8 in EveryKindStave, "tril" and "tri-" share 9.
template <class Record>
RecordBytes LineRecordOf(const char* tag, int left, int right, std::uint16_t id)
{
    Record record = Boxed<Record>(tag, left, 110, right, 130);
    record.m_wId = id;
    return BytesOf(record);
}

RecordBytes SmallMarkOf(const char* tag, int x, int value)
{
    SmallMarkRecord record = Boxed<SmallMarkRecord>(tag, x, 110, x + 20, 130);
    record.m_bValue = std::uint8_t(value);
    return BytesOf(record);
}

} // namespace

// The symbols that span several records have ids 1 to 9, one for each span, so that an end can be
// matched with its own start and no other. Tags, ids, part numbers and the order in the returned
// list have to fit together; a new spanning record needs an unused id.
std::vector<RecordBytes> EveryKindStave()
{
    ClefRecord clef = Boxed<ClefRecord>("clef", 60, 0, 90, 100);
    clef.m_bClef = 2;
    KeySignatureRecord key = Boxed<KeySignatureRecord>("kysg", 95, 0, 120, 100);
    key.m_bKind = 16;
    key.m_bCount = 1;
    // Eighths as the editor leaves them: beamed, or with their flag; a
    // stem's beam and tuplet records follow it, its heads after them.
    StemRecord beamed = Stem(300, 5, 1);
    beamed.m_bShape |= kStemBeamed;
    // The low four bits count the beams to the right of the stem and the high four those to the
    // left, so the first stem has 0x01 and the last 0x10.
    beamed.m_bBeams = 0x01;
    StemRecord last = Stem(360, 5, 1);
    last.m_bShape |= kStemBeamed;
    last.m_bBeams = 0x10;
    const auto flagged = [](int x) {
        StemRecord stem = Stem(x, 5, 1);
        stem.m_bShape |= kStemFlagged;
        return BytesOf(stem);
    };
    BeamRecord beam = Boxed<BeamRecord>("beam", 300, 10, 380, 20);
    beam.m_nId = 1;
    beam.m_bStems = 2;
    BeamPartRecord beamEnd = Part<BeamPartRecord>("bea~");
    beamEnd.m_nId = 1;
    beamEnd.m_bStems = 2;
    // Parts count from 0 and the "beam" record itself stands for part 0, so the second of two
    // stems is part 1.
    beamEnd.m_bPart = 1;
    CurveRecord tie = Boxed<CurveRecord>("tieb", 300, 80, 360, 95);
    tie.m_wId = 2;
    // Copied from the start so that id and box are the same, with the tag alone changed; the
    // slur's end is made the same way.
    CurveRecord tieEnd = tie;
    std::memcpy(tieEnd.m_Header.m_szTag, "tie-", 4);
    CurveRecord slur = Boxed<CurveRecord>("slur", 300, 0, 420, 20);
    slur.m_wId = 3;
    CurveRecord slurEnd = slur;
    std::memcpy(slurEnd.m_Header.m_szTag, "slu-", 4);
    TupletRecord tuplet = Boxed<TupletRecord>("tupl", 400, 0, 520, 10);
    tuplet.m_nId = 4;
    tuplet.m_bMembers = 3;
    tuplet.m_abRatio[0] = 3;
    tuplet.m_abRatio[1] = 2;
    ArpeggioRecord arpeggio = Boxed<ArpeggioRecord>("arpg", 590, 20, 598, 90);
    arpeggio.m_wId = 5;
    StemRecord arpeggiated = Stem(600, 4, 2);
    // The stem is marked as well as being preceded by the arpeggio's own record.
    arpeggiated.m_bArpeggio = 0x80;
    ExtenderLineRecord accelerando = Boxed<ExtenderLineRecord>("acct", 620, 110, 660, 130);
    accelerando.m_wVariant = 4;
    // Right of the chord symbol's x (its box's left and half its width, as
    // the score places one), so that a score that places it keeps the order.
    ExtenderLineRecord crescendo = Boxed<ExtenderLineRecord>("cres", 330, 110, 370, 130);
    crescendo.m_wVariant = 1;
    ExtenderLineRecord sforzando = Boxed<ExtenderLineRecord>("sfzd", 380, 110, 400, 130);
    sforzando.m_wVariant = 1;
    ExtenderLineRecord octave = Boxed<ExtenderLineRecord>("all8", 300, -30, 700, -10);
    octave.m_wId = 6;
    ExtenderPartRecord octaveEnd = Part<ExtenderPartRecord>("all^");
    octaveEnd.m_wId = 6;
    PedalLineRecord pedal = Boxed<PedalLineRecord>("pedd", 300, 120, 700, 140);
    pedal.m_wId = 7;
    pedal.m_wRecords = 2;
    PedalPartRecord pedalEnd = Part<PedalPartRecord>("ped^");
    pedalEnd.m_wId = 7;
    pedalEnd.m_wPart = 1;
    TempoWordRecord tempo = Boxed<TempoWordRecord>("temp", 60, -40, 120, -20);
    tempo.m_bWord = 5;
    DynamicRecord dynamic = Boxed<DynamicRecord>("dyns", 300, 110, 320, 130);
    dynamic.m_bMark = 6;
    MetronomeRecord metronome = Boxed<MetronomeRecord>("temk", 60, -60, 120, -30);
    metronome.m_bValue = 4;
    metronome.m_wTempo = 96;
    TextRecord text = Boxed<TextRecord>("text", 60, -90, 160, -70);
    // Its left of 300 plus half its width of 40 gives 320, just left of the crescendo's 330.
    ChordDiagramRecord chord = Boxed<ChordDiagramRecord>("guch", 300, -60, 340, -40);
    chord.m_Chord.m_bRoot = 1;
    // Holds the second and third members of the triplet, as the "tupl" record stands for the
    // first. Index 0 is therefore part 1 and index 1 is part 2, each with the id, member count and
    // ratio of the start.
    std::vector<RecordBytes> tupletParts;
    for (int i = 1; i < 3; ++i) {
        TupletPartRecord part = Part<TupletPartRecord>("tup~");
        part.m_nId = 4;
        part.m_bMembers = 3;
        part.m_bPart = std::uint8_t(i);
        part.m_abRatio[0] = 3;
        part.m_abRatio[1] = 2;
        tupletParts.push_back(BytesOf(part));
    }
    // Starts come before their ends in the stream: the octave, pedal, slur and line records open
    // near the first barline, and their ends follow among the later chords. The third member of
    // the triplet, at 480, is a stem without heads, so a rest inside a tuplet is covered too. The
    // chord at 390 is a grace chord and is built with Boxed because Chord writes the tag of a
    // normal one.
    return Concat({
        {Barline(50, 1), BytesOf(clef), BytesOf(key), TimeSignature(125, 4, 4), BytesOf(metronome),
         BytesOf(tempo), BytesOf(text), BytesOf(octave), BytesOf(pedal),
         LineRecordOf<LineRecord>("dyna", 300, 500, 8),
         LineRecordOf<LineRecord>("tril", 300, 340, 9), BytesOf(slur)},
        {Chord(300), BytesOf(beamed), BytesOf(beam), Note(130, 0x80), BytesOf(tie)},
        {BytesOf(dynamic), BytesOf(chord), BytesOf(crescendo)},
        {Chord(360), BytesOf(last), BytesOf(beamEnd), Note(130), BytesOf(tieEnd),
         BytesOf(sforzando)},
        {LineRecordOf<LineRecord>("tri-", 340, 345, 9)},
        {BytesOf(Boxed<ChordRecord>("grcn", 390, 0, 398, 100)), flagged(390), Note(131)},
        {Chord(400), flagged(400), BytesOf(tuplet), Note(132), BytesOf(slurEnd)},
        {Chord(440), flagged(440), tupletParts[0], Note(132)},
        {Chord(480), BytesOf(Stem(480, 5, 0)), tupletParts[1]},
        {SmallMarkOf("repe", 500, 3), SmallMarkOf("fing", 500, 2), SmallMarkOf("bowg", 500, 1),
         SmallMarkOf("brth", 560, 0), SmallMarkOf("pedl", 560, 0),
         LineRecordOf<LineRecord>("dyn-", 560, 580, 8)},
        {Chord(600), BytesOf(arpeggio), BytesOf(arpeggiated), Note(128), Note(134),
         BytesOf(accelerando)},
        {BytesOf(Boxed<ExtenderLineRecord>("ritt", 640, 110, 680, 130)), BytesOf(octaveEnd),
         BytesOf(pedalEnd), Barline(700, 2)},
    });
}
