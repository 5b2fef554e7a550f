/*
 * Builds small scores in memory with the store's insert functions and saves them, and loads a
 * saved score back into a document. The public writers share one routine and differ only in the
 * page count and in whether chord symbols are added. That routine works from the outside in: score
 * part, page, system, staves, then records. The steps share the selection of cursor 0, so a level
 * has to be selected before it is filled and is unselected before its next sibling is begun.
 */
#include "score_files.h"

#include "store/records/record_view.h"

#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_file.h"
#include "vovdoc/vov_io.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace
{

constexpr int kSystems = 2;
constexpr int kStaves = 2;
constexpr int kRecordKinds[] = {OT_VRTE, OT_STEM, OT_NOTE, OT_BARL};

// The four chord symbols of a stave: root, tonality, position and the mark
// words from the lowest string.
struct ChordShape {
    // Letter step counted from C as 1, so 4 is F, 5 is G and 6 is A.
    std::uint8_t root;
    const char* tonality;
    std::uint8_t position;
    std::uint16_t strings[6];
};
constexpr ChordShape kChords[] = {
    {1, "", 1, {0x20, 0x13, 0x12, 0x10, 0x11, 0x10}},
    {5, "", 1, {0x13, 0x12, 0x10, 0x10, 0x10, 0x13}},
    {4, "", 1, {0x5191, 0x13, 0x13, 0x12, 0x11, 0x11}},
    {6, "m", 5, {0x5191, 0x13, 0x13, 0x11, 0x11, 0x11}},
};
// Staff space of the staves and the left edge of the first symbol.
constexpr int kSpace = 25;
constexpr int kFirstChord = 300;
// Top of a system that carries chord symbols. Their boxes reach 8 * 25 = 200 above the staff, so
// they start at 500 on the page.
constexpr int kChordRoom = 700;
// The grid byte of the diagrams: 6 strings, 5 fret lines.
constexpr std::uint8_t kSixStringsFourFrets = 0x65;

// Appends the symbols to the stave selected on cursor 0, which the caller must have chosen. The
// boxes start at x = 300, 550, 800 and 1050 and are 175 wide, leaving gaps of 75. A failed
// insertion ends the row and keeps the symbols already added.
void addChordSymbols(ScoreContext* context)
{
    int x = kFirstChord;
    for (const ChordShape& shape : kChords) {
        // Read anew for each symbol, because the insertion before it moved the end of the stream.
        const int last = GetStaveHeader(context, 0)->m_nLastObject;
        if (GoToObject(context, 0, last) < 0)
            GoToObject(context, 0, last);
        std::uint8_t* bytes = NewObject(context, 0, sizeof(ChordDiagramRecord), OT_GUCH);
        if (bytes == nullptr)
            return;
        auto& record = RecordView<ChordDiagramRecord>(bytes);
        GuitarChord& chord = record.m_Chord;
        chord = GuitarChord{};
        chord.m_bRoot = shape.root;
        // The copy stops one byte short, so the last byte keeps its cleared value and ends the
        // string.
        std::strncpy(chord.m_szTonality, shape.tonality, sizeof chord.m_szTonality - 1);
        chord.m_bGrid = kSixStringsFourFrets;
        chord.m_bPosition = shape.position;
        std::copy(std::begin(shape.strings), std::end(shape.strings), chord.m_awStrings);
        // Negative y lies above the staff: the box spans -200 to -25.
        record.m_Header.m_rcBox = {static_cast<std::int16_t>(x), -8 * kSpace,
                                   static_cast<std::int16_t>(x + 7 * kSpace), -kSpace};
        x += 10 * kSpace;
    }
}

bool writeScore(const std::string& path, int pages, bool chords)
{
    CEMFDoc doc;
    if (!doc.CreateScore())
        return false;
    ScoreHeader* header = doc.GetHeader();
    ScoreContext* context = doc.GetScore()->GetContext();
    context->m_Format.m_awWords[0] = 1;
    context->m_Format.m_awWords[6] = 2480;
    context->m_Format.m_awWords[7] = 3508;
    InsertScorePart(header, context, 0, "Piano", "Pno.");
    for (int page = 0; page < pages; ++page) {
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            // Chord symbols stand 8 spaces above their staff: room for them
            // below the page's top.
            const int top = chords ? kChordRoom : 100;
            // Shifts an offset within the system to page height: down(300) is 400 without chords
            // and 1000 with them.
            const auto down = [top](int y) { return static_cast<std::int16_t>(top + y); };
            InsertSystem(header, context, kSelectNext, {100, down(0), 2380, down(300)});
            for (int t = 0; t < kStaves; ++t)
                InsertStave(context, kSelectNext, {100, down(0), 2380, down(100)});
            for (int t = 0; t < kStaves; ++t) {
                // The stave selected before is dropped first, so that index t decides which one is
                // filled.
                UnselectStave(context, 0);
                SelectStave(context, 0, t);
                for (const int kind : kRecordKinds) {
                    // A new stave's iteration stands past its end record; the
                    // first attempt brings it back to the start.
                    const int last = GetStaveHeader(context, 0)->m_nLastObject;
                    if (GoToObject(context, 0, last) < 0)
                        GoToObject(context, 0, last);
                    // The kind is both the index into the size table and the type given to the new
                    // record.
                    NewObject(context, 0, g_VovObjTypes[kind].m_bSize, kind);
                }
                if (chords)
                    addChordSymbols(context);
            }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    ResetCursor(context, 0);
    return doc.DoSave(path, true);
}

} // namespace

bool WriteTestScore(const std::string& path, int pages)
{
    return writeScore(path, pages, false);
}

bool WriteChordSymbolScore(const std::string& path)
{
    return writeScore(path, 1, true);
}

// The file is opened before the document is touched, so a missing file leaves doc as it was. A
// read error comes later, when doc already has its new score.
bool ReadTestScore(const std::string& path, CEMFDoc& doc)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    doc.CreateScore();
    CVovFile vov(std::move(bytes));
    return ReadVovFile(*doc.GetScore(), vov, &doc.m_DrumTrack) == VovError::None;
}
