// Scores exported in variants A, B and C and imported again keep their
// frame (pages, systems, staves, staff groups, barline kinds and endings)
// and their content: notes, rests and their marks, clefs and signatures,
// compared stave by stave in stream order.
//
// What NIFF, as the export writes it and the import reads it, does not
// carry (NiffCarried in niff_import_content.h applies the first rows):
//
//   what                                   comes back as
//   a mark's bit pair other than 2 or 3    placed below (3)
//   an ornament's accidental bits          one of sharp, flat, natural
//   a glissando byte not 0x80 or 0xC0      none
//   stem side of whole notes and breves    none
//   note value code 0 (the long)           a breve (1)
//   texts and lyrics                       nothing (written, not read)
//   "cres" and "sfzd" lines                dynamics
//   dynamic 0                              nothing
//   barline 0x80                           0x81; 0x8d not at all
//   small clefs, slashed grace stems       ordinary ones
//   a tuplet bracket's side                taken from the stem
//   the composer                           the subtitle
//   stem lengths, heads past four shapes   laid out anew, quarter heads
//   template channels and programs         the score's defaults
//   metronome marks outside 30..200 or     nothing
//     beat units not 1/8, 1/4, 1/2, 3/8
//   frets above 8                          a dot of another row
//   measure numbering                      counted anew
//   variant D                              refused ("FFIN")

#include "dialogs/staff_groups.h"
#include "niff/export/niff_export.h"
#include "niff/import/niff_import.h"
#include "niff_export_fixture.h"
#include "niff_import_content.h"
#include "niff_round_trip.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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
    // Every barline kind, nine a system, on both staves, and last a plain
    // 0x80; two endings.
    std::vector<BarlineSeen> written[2];
    for (int system = 0; system < 2; ++system) {
        std::vector<RecordBytes> records;
        const int count = system == 0 ? 9 : 10;
        for (int i = 0; i < count; ++i) {
            RecordBytes bytes = Barline(150 + 180 * i, 1 + 9 * system + i);
            BarlineRecord& barline = BarlineView(bytes.data());
            barline.m_bKind = std::uint8_t(i == 9 ? 0x80 : 129 + 9 * system + i);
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
            // 0x8d (141) is not written; 0x80 comes back as 0x81.
            std::vector<BarlineSeen> expected;
            for (BarlineSeen b : written[s / 2]) {
                if (b.nKind == 0x8d)
                    continue;
                if (b.nKind == 0x80)
                    b.nKind = 0x81;
                expected.push_back(b);
            }
            EXPECT_EQ(staves[std::size_t(s)], expected) << "stave " << s;
        }
    }
}

RecordBytes Rest(int x, int code)
{
    StemRecord rest = Stem(x, code, 0);
    rest.m_Header.m_rcBox = SRect{std::int16_t(x), 30, std::int16_t(x + 20), 70};
    return BytesOf(rest);
}

TEST(NiffImportRoundTrip, NotesRestsAndTheirMarksComeBack)
{
    ExportedScore score(2, 1);
    StemRecord dotted = Stem(300, 4, 1, kStemUp, 1);
    StemRecord chord = Stem(420, 5, 2, kStemDown);
    chord.m_bShape |= kStemFlagged;
    chord.m_bArticulations = 0x02 << 6; // staccato above
    chord.m_bVoice = 1;
    StemRecord half = Stem(640, 3, 1, kStemUp);
    half.m_bFermataBowing = 0x02;
    half.m_bMordent = 0x80;
    half.m_bTremolo = 2;
    score.Append(0, 0,
                 {Chord(300), BytesOf(dotted), Note(132), Chord(420), BytesOf(chord),
                  Note(130, 0x80), Note(134, 0x24), Chord(530), Rest(530, 4), Chord(640),
                  BytesOf(half), Note(136, 0x08), Barline(900, 1)});
    score.Append(0, 1,
                 {Chord(300), BytesOf(Stem(300, 2, 1, kStemUp)), Note(128, 0x20), Barline(900, 1)});
    const std::vector<StaveContent> before = ContentOf(*score.Context());
    ASSERT_EQ(before[0].aEvents.size(), 4u);
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        ExpectSameContent(before, RoundTripContent(score.Export(folder, variant)));
    }
}

TEST(NiffImportRoundTrip, BeamsTupletsTiesAndSlursComeBack)
{
    ExportedScore score(1, 1);
    // Two beamed eighths, a triplet of eighths, two quarters tied, and a
    // slur over the last two.
    StemRecord first = Stem(300, 5, 1);
    StemRecord second = Stem(360, 5, 1);
    first.m_bShape |= kStemBeamed;
    second.m_bShape |= kStemBeamed;
    first.m_bBeams = 0x01;
    second.m_bBeams = 0x10;
    BeamRecord beam = Boxed<BeamRecord>("beam", 300, 10, 380, 30);
    beam.m_nId = 7;
    beam.m_bStems = 2;
    BeamPartRecord beamPart = Part<BeamPartRecord>("bea~");
    beamPart.m_nId = 7;
    beamPart.m_bStems = 2;
    beamPart.m_bPart = 1;
    std::vector<RecordBytes> records{Chord(300), BytesOf(first),  BytesOf(beam),     Note(130),
                                     Chord(360), BytesOf(second), BytesOf(beamPart), Note(132)};
    TupletRecord tuplet = Boxed<TupletRecord>("tupl", 420, 0, 540, 10);
    tuplet.m_nId = 5;
    tuplet.m_bMembers = 3;
    tuplet.m_abRatio[0] = 3;
    tuplet.m_abRatio[1] = 2;
    for (int i = 0; i < 3; ++i) {
        records.push_back(Chord(420 + 60 * i));
        StemRecord eighth = Stem(420 + 60 * i, 5, 1);
        eighth.m_bShape |= kStemFlagged;
        records.push_back(BytesOf(eighth));
        if (i == 0) {
            records.push_back(BytesOf(tuplet));
        } else {
            TupletPartRecord part = Part<TupletPartRecord>("tup~");
            part.m_nId = 5;
            part.m_bMembers = 3;
            part.m_bPart = std::uint8_t(i);
            part.m_abRatio[0] = 3;
            part.m_abRatio[1] = 2;
            records.push_back(BytesOf(part));
        }
        records.push_back(Note(134));
    }
    CurveRecord tie = Boxed<CurveRecord>("tieb", 620, 80, 700, 100);
    tie.m_wId = 3;
    tie.m_aPoints[0] = {620, 90};
    tie.m_aPoints[1] = {640, 100};
    tie.m_aPoints[2] = {680, 100};
    tie.m_aPoints[3] = {700, 90};
    CurveRecord tieEnd = tie;
    std::memcpy(tieEnd.m_Header.m_szTag, "tie-", 4);
    CurveRecord slur = Boxed<CurveRecord>("slur", 600, 0, 720, 20);
    slur.m_wId = 9;
    slur.m_aPoints[0] = {610, 10};
    slur.m_aPoints[1] = {630, 0};
    slur.m_aPoints[2] = {690, 0};
    slur.m_aPoints[3] = {710, 10};
    CurveRecord slurEnd = slur;
    std::memcpy(slurEnd.m_Header.m_szTag, "slu-", 4);
    for (const RecordBytes& record :
         {BytesOf(slur), Chord(600), BytesOf(Stem(600, 4, 1)), Note(130), BytesOf(tie), Chord(700),
          BytesOf(Stem(700, 4, 1)), Note(130), BytesOf(tieEnd), BytesOf(slurEnd), Barline(900, 1)})
        records.push_back(record);
    score.Append(0, 0, records);
    const std::vector<StaveContent> before = ContentOf(*score.Context());
    ASSERT_EQ(before[0].nBeams, 1);
    ASSERT_EQ(before[0].nTuplets, 1);
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        const std::vector<StaveContent> after = RoundTripContent(score.Export(folder, variant));
        ExpectSameContent(before, after);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after[0].nBeams, 1);
        EXPECT_EQ(after[0].nTuplets, 1);
        EXPECT_EQ(after[0].nSlurs, 1);
    }
}

TEST(NiffImportRoundTrip, GraceNotesArpeggiosAndGlissandosComeBack)
{
    ExportedScore score(1, 1);
    ArpeggioRecord arpeggio = Boxed<ArpeggioRecord>("arpg", 380, 20, 390, 90);
    arpeggio.m_wId = 6;
    StemRecord upper = Stem(400, 4, 2);
    StemRecord lower = Stem(400, 4, 2, kStemDown);
    upper.m_bArpeggio = 0x80;
    lower.m_bArpeggio = 0x80;
    upper.m_bGlissando = 0x80;
    StemRecord target = Stem(520, 4, 1, kStemUp, 1);
    target.m_bGlissando = 0xc0;
    StemRecord grace = Stem(280, 5, 1);
    grace.m_bShape |= kStemFlagged;
    score.Append(0, 0,
                 {BytesOf(Boxed<ChordRecord>("grcn", 280, 0, 296, 100)), BytesOf(grace), Note(131),
                  Chord(300), BytesOf(Stem(300, 4, 1)), Note(132), Chord(400, 2), BytesOf(arpeggio),
                  BytesOf(upper), Note(134), Note(136, 0x80), BytesOf(lower), Note(126), Note(128),
                  Chord(520), BytesOf(target), Note(138), Barline(900, 1)});
    const std::vector<StaveContent> before = ContentOf(*score.Context());
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        const std::vector<StaveContent> after = RoundTripContent(score.Export(folder, variant));
        ExpectSameContent(before, after);
        ASSERT_FALSE(after.empty());
        ASSERT_EQ(after[0].aEvents.size(), 5u);
        EXPECT_EQ(after[0].aEvents[2].nArpeggio & 0x80, 0x80);
        EXPECT_EQ(after[0].aEvents[3].nArpeggio & 0x80, 0x80);
        EXPECT_EQ(after[0].nArpeggios, 1);
    }
}

constexpr int kCrescendoDynamic = 1; // "dyns" kinds of what a line shows
constexpr int kSforzandoDynamic = 11;

// The export tests' stave with a record of every kind the staff walk hands
// to a writer, in all three variants; what NIFF does not carry is
// NiffCarried's table.
TEST(NiffImportRoundTrip, AStaveOfEveryKindComesBack)
{
    ExportedScore score;
    score.Append(0, 0, EveryKindStave());
    std::vector<StaveContent> before = ContentOf(*score.Context());
    // Its "cres" and "sfzd" lines come back as the dynamics they show.
    ASSERT_EQ(before[0].aDynamics, (std::vector<int>{6}));
    before[0].aDynamics = {6, kCrescendoDynamic, kSforzandoDynamic};
    CTempFolder folder;
    for (const char variant : {'A', 'B', 'C'}) {
        SCOPED_TRACE(variant);
        ExpectSameContent(before, RoundTripContent(score.Export(folder, variant)));
    }
}

TEST(NiffImportRoundTrip, ScoreFilesOfEveryVersionComeBack)
{
    CTempFolder fixtures;
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_VOV_FIXTURE_WRITER +
                                " write " + fixtures.Path("");
    ASSERT_EQ(std::system(command.c_str()), 0);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures.Path(""))) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        ScriptedMessageBox box;
        CEMFDoc doc;
        ASSERT_TRUE(doc.CreateScore());
        CVovFile file(std::move(bytes));
        ASSERT_EQ(ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack), VovError::None);
        const std::vector<StaveContent> before = ContentOf(*doc.GetScore()->GetContext());
        for (const char variant : {'A', 'B', 'C'}) {
            SCOPED_TRACE(variant);
            CTempFolder folder;
            const std::string path = folder.Path("score.nif");
            CNiffExport exporter(*doc.GetScore());
            ASSERT_EQ(exporter.ExportParts(path, variant != 'A', variant == 'B', variant == 'B',
                                           variant == 'B'),
                      0);
            // The fixtures' tie has no end to tie to.
            ExpectSameContent(before, RoundTripContent(path), false);
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
