// The symbols of an imported staff besides its notes, signatures and
// barlines: dynamics, hairpins, repeat signs and tempo marks and words,
// converted after the staff's events.

#include "editops/span_markings.h"
#include "editops/stave_symbols.h"
#include "layout/symbol_placement.h"
#include "niff/import/niff_import.h"
#include "niff/niff_bytes.h"
#include "store/note_values.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/tagged_cursors.h"
#include "vovdoc/score_object.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace
{

// Metronome marks the score keeps (beats per minute).
constexpr int kSlowestTempo = 30;
constexpr int kFastestTempo = 200;
// The beat unit of a dotted quarter: the quarter with the dot bit.
constexpr int kDottedQuarter = 0x104;
// The quarter's value word.
constexpr int kQuarter = 4;
// Hairpin parameters: a crescendo (data byte 0 = 1) opens, else it closes.
constexpr int kHairpinOpening = 2;
constexpr int kHairpinClosing = 1;
constexpr int kHairpinCrescendoCode = 1;

struct TempoWord {
    const char* text;
    int word;
};
// The score's tempo words.
constexpr std::array<TempoWord, 8> kTempoWords = {{{"Lento", 1},
                                                   {"Largo", 2},
                                                   {"Adagio", 3},
                                                   {"Andante", 4},
                                                   {"Allegro", 5},
                                                   {"Allegretto", 6},
                                                   {"Presto", 7},
                                                   {"Prestissimo", 8}}};

// A text that is empty or all blanks gives an empty string, which matches no table entry, so the
// lookups below answer "not found" for it.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Compares whole words without regard to case. Both must end together: "Rit" against "Rit." stops
// at i = 3, where only the first has ended, and is no match. The casts to unsigned char are needed
// because tolower is undefined for negative char values, which accented letters can have.
bool sameWord(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

} // namespace

// Gives 0 for a code outside the table, such as 11 or 14, and ConvertDynamic then makes no mark.
// Several file codes share one score code (16 and 17 both give 1), so the table cannot be read
// backwards.
int NiffDynamicCode(int code)
{
    // 15 is the fortepiano the chunk table names; the export writes it as
    // 20, so both are read as fortepiano.
    static constexpr std::array<std::pair<int, int>, 18> kTable = {{{1, 13},
                                                                    {2, 3},
                                                                    {3, 4},
                                                                    {4, 5},
                                                                    {5, 6},
                                                                    {6, 7},
                                                                    {7, 8},
                                                                    {8, 9},
                                                                    {9, 10},
                                                                    {10, 14},
                                                                    {12, 11},
                                                                    {13, 12},
                                                                    {15, 15},
                                                                    {16, 1},
                                                                    {17, 1},
                                                                    {18, 2},
                                                                    {19, 2},
                                                                    {20, 15}}};
    for (const auto& [niff, score] : kTable)
        if (niff == code)
            return score;
    return 0;
}

// Codes with no entry, such as 3 to 6, give 0, and ConvertRepeatSign drops the sign.
int NiffRepeatCode(int code)
{
    static constexpr std::array<std::pair<int, int>, 10> kTable = {
        {{1, 6}, {2, 8}, {7, 10}, {12, 3}, {13, 4}, {16, 7}, {17, 5}, {19, 9}, {20, 1}, {21, 2}}};
    for (const auto& [niff, score] : kTable)
        if (niff == code)
            return score;
    return 0;
}

// Blanks around the word and its case do not matter, but the rest must match: " allegro " gives 5,
// while "Allegro molto" gives 0. On 0 ConvertTempo goes on to NiffTempoLine.
int NiffTempoWord(const std::string& text)
{
    const std::string word = trimmed(text);
    for (const TempoWord& entry : kTempoWords)
        if (sameWord(word, entry.text))
            return entry.word;
    return 0;
}

// Returns the tag and kind of the line that such a word stands for. The abbreviations match only
// with their full stop. A tag of 0 means that the text is no tempo line.
std::pair<std::uint32_t, int> NiffTempoLine(const std::string& text)
{
    struct Line {
        const char* text;
        std::uint32_t tag;
        int kind;
    };
    static constexpr Line kLines[] = {{"Rit.", ObjTag("ritt"), 16},
                                      {"Ritenuto", ObjTag("ritt"), 16},
                                      {"Accel.", ObjTag("acct"), 4},
                                      {"Accelerando", ObjTag("acct"), 4},
                                      {"Decel.", ObjTag("acct"), 8}};
    const std::string word = trimmed(text);
    for (const Line& line : kLines)
        if (sameWord(word, line.text))
            return {line.tag, line.kind};
    return {0, 0};
}

// The fraction is compared as written and not reduced: 1/4 gives 4, but 2/8 gives 0, which makes
// ConvertTempo drop the mark.
int NiffBeatUnit(int numerator, int denominator)
{
    if (numerator == 1 && denominator == 8)
        return 5;
    if (numerator == 1 && denominator == 4)
        return 4;
    if (numerator == 1 && denominator == 2)
        return 3;
    if (numerator == 3 && denominator == 8)
        return kDottedQuarter;
    return 0;
}

// Walks the staff's chunks once, in file order. The order matters: a "tmsl" chunk moves the
// position, and the symbols after it are placed from there until the next one. Kinds not listed
// here are passed over.
void CNiffImport::ConvertStaffSymbols(int cursor)
{
    const CNiffImage& image = m_File.Image();
    NiffSlicePosition position;
    // Every time-slice of a staff stands on its bottom line (the y it gives
    // is the staff's height), and a symbol is placed from the last one: a
    // mark written ahead of the staff's first slice (a dynamic under the
    // first note of a measure that opens without a barline) is placed from
    // that same line, as it was written.
    position.nY = std::int64_t(m_NiffStaff.bottom) - m_NiffStaff.top;
    m_nLastGrid = -1;
    for (NiffChunk c = m_File.NextStaffChunk(cursor, 0); !c.IsNone();
         c = m_File.NextStaffChunk(cursor, 1)) {
        const std::uint32_t id = image.Id(c);
        // Offset of the object made from this chunk, or negative when it made none. Only a
        // positive offset is passed on to be hidden.
        int made = -1;
        if (id == NiffFourCC("tmsl"))
            MoveToSlice(c, position);
        else if ((id == NiffFourCC("text") && !HasTag(c, niff_tag::kStaffName)) ||
                 id == NiffFourCC("lyrc"))
            // Not converted: counted for the report. A staff's name comes
            // back with its part.
            ++m_Report.nTexts;
        else if (id == NiffFourCC("dynm"))
            made = ConvertDynamic(c, position);
        else if (id == NiffFourCC("rept"))
            made = ConvertRepeatSign(c, position);
        else if (id == NiffFourCC("hrpn"))
            made = ConvertHairpin(c, position);
        else if (id == NiffFourCC("tmpo"))
            made = ConvertTempo(c, position);
        else if (id == NiffFourCC("fing"))
            made = ConvertFingering(c, position);
        else if (id == NiffFourCC("artc"))
            made = ConvertBowing(c, position);
        else if (id == NiffFourCC("rest"))
            made = ConvertBreathMark(c, position);
        else if (id == NiffFourCC("octv"))
            made = ConvertOctaveSign(c, position);
        else if (id == NiffFourCC("pdlp"))
            made = ConvertPedal(c, position);
        else if (id == NiffFourCC("gtgr"))
            made = ConvertGuitarGrid(c, position);
        else if (id == NiffFourCC("chrd"))
            made = ConvertChordSymbol(c, position);
        if (made > 0 && HasTag(c, niff_tag::kInvisible))
            SetObjectHidden(*m_pScore, 0, made, 1);
    }
    // Pedal lines come after the walk because their points are spread over several chunks.
    CreatePedalLines();
}

// Finds the symbol's point in the file's units, relative to the staff's top left, and maps it to
// the stave. With a placement tag, its two shorts are added to the position. Without one, x is the
// slice's and y lies above the top line by a fraction of the staff's height: a height of 80 with
// divisor 4 gives y = -20. The divisor must not be 0; placed tells the caller which case applied.
SPoint CNiffImport::SymbolPoint(NiffChunk chunk, const NiffSlicePosition& position,
                                int defaultDivisor, bool& placed) const
{
    const CNiffImage& image = m_File.Image();
    const NiffTag placement = m_File.FindTag(chunk, niff_tag::kPlacement);
    placed = !placement.IsNone();
    const std::int64_t height = std::int64_t(m_NiffStaff.bottom) - m_NiffStaff.top;
    const std::int64_t x = position.nX + (placed ? image.TagShort(placement, 0) : 0);
    const std::int64_t y =
        placed ? position.nY + image.TagShort(placement, 2) : -height / defaultDivisor;
    return MapStaffPoint(m_NiffStaff, m_Stave, int(x), int(y));
}

// The mark is inserted, placed and only then moved, since the placement gives the box its size.
// Without a placement tag it still gets made, a quarter of the staff's height above the top line.
int CNiffImport::ConvertDynamic(NiffChunk dynamic, const NiffSlicePosition& position)
{
    const int code = NiffDynamicCode(m_File.Image().DataByte(dynamic, 0));
    if (code == 0)
        return -1;
    bool placed = false;
    const SPoint point = SymbolPoint(dynamic, position, 4, placed);
    ScoreContext* context = m_pScore->GetContext();
    const int offset = InsertDynamicsAt(context, point, code);
    if (offset < 0)
        return -1;
    PlaceDynamicsMark(*m_pScore, offset);
    // The file gives the mark's bottom-left corner: its box goes back there,
    // as big as its glyph, wherever the placement put it, and the mark's x
    // is its box's left (anchor 0), as the records after it were ordered by.
    DynamicRecord& mark = DynamicView(GetObjectStream(context, 0) + offset);
    mark.m_Header.m_nAnchorDx = 0;
    SRect& box = mark.m_Header.m_rcBox;
    // Both sizes are taken before any side is written, as the lines below overwrite the sides they
    // come from. The box is relative to the stave: with the point at (300, 200), the stave's
    // corner at (100, 50) and a box of 20 by 12, it becomes left 200, right 220, bottom 150, top
    // 138.
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    box.left = ScoreCoordinate(point.x - m_Stave.left);
    box.right = ScoreCoordinate(box.left + width);
    box.bottom = ScoreCoordinate(point.y - m_Stave.top);
    box.top = ScoreCoordinate(box.bottom - height);
    return offset;
}

int CNiffImport::ConvertRepeatSign(NiffChunk repeat, const NiffSlicePosition& position)
{
    // The code is a short here, where a dynamic has a single byte.
    const int code = NiffRepeatCode(m_File.Image().DataShort(repeat, 0));
    if (code == 0)
        return -1;
    bool placed = false;
    const SPoint point = SymbolPoint(repeat, position, 2, placed);
    const int offset = InsertRepeatAt(m_pScore->GetContext(), point, code);
    if (offset < 0)
        return -1;
    PlaceRepeatSign(*m_pScore, offset);
    return offset;
}

// Builds the hairpin from two opposite corners: the placement point, and that point moved by the
// width and height tags. At nX = 100, a placement of 10 and a width of 60 put the corners at x 110
// and 170 before mapping.
int CNiffImport::ConvertHairpin(NiffChunk hairpin, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    const NiffTag width = m_File.FindTag(hairpin, niff_tag::kWidth);
    const NiffTag height = m_File.FindTag(hairpin, niff_tag::kHeight);
    bool placed = false;
    const SPoint start = SymbolPoint(hairpin, position, 4, placed);
    // All three tags are required, so SymbolPoint's default height is never used for a hairpin.
    // The test must come before the tags are read below.
    if (!placed || width.IsNone() || height.IsNone())
        return -1;
    const NiffTag placement = m_File.FindTag(hairpin, niff_tag::kPlacement);
    const std::int64_t x = position.nX + image.TagShort(placement, 0) + image.TagShort(width, 0);
    const std::int64_t y = position.nY + image.TagShort(placement, 2) + image.TagShort(height, 0);
    const SPoint end = MapStaffPoint(m_NiffStaff, m_Stave, int(x), int(y));
    // The corners are sorted, so left is never beyond right nor top below bottom, whichever way
    // the second corner lies from the first.
    SRect rect{};
    rect.left = std::min(start.x, end.x);
    rect.top = std::min(start.y, end.y);
    rect.right = std::max(start.x, end.x);
    rect.bottom = std::max(start.y, end.y);
    const int kind =
        image.DataByte(hairpin, 0) == kHairpinCrescendoCode ? kHairpinOpening : kHairpinClosing;
    const int result = AddMarking(m_pScore->GetContext(), rect, OT_DYNA, kind, false, false, true);
    if (result < 0)
        return -1;
    PlaceHairpin(*m_pScore, result);
    // Only the low 16 bits are handed on as the offset. The test for failure has to come before
    // the mask, which would turn -1 into 65535 and make it look like an object.
    return result & 0xFFFF;
}

// A tempo with text becomes a tempo word or a tempo line, and its numbers are not read. One
// without text is a metronome mark: the first usable one sets the score's tempo if none is set
// yet, and later ones become marks in the stave.
int CNiffImport::ConvertTempo(NiffChunk tempo, const NiffSlicePosition& position)
{
    const CNiffImage& image = m_File.Image();
    // The chunk begins with the string offset, so its size decides where the numbers stand:
    // numerator, denominator and beats are at 2, 4 and 6 after a short offset, at 4, 6 and 8 after
    // a long one.
    const std::uint64_t width = m_File.LongStringOffsets() ? 4 : 2;
    const std::int64_t text = m_File.StringOffsetAt(tempo, 0);
    bool placed = false;
    const SPoint point = SymbolPoint(tempo, position, 4, placed);
    ScoreContext* context = m_pScore->GetContext();
    if (text >= 0) {
        const std::string words = m_File.GetString(text);
        const int word = NiffTempoWord(words);
        if (word == 0) {
            // Words found in neither table make nothing.
            const auto [tag, kind] = NiffTempoLine(words);
            return tag == 0 ? -1 : AddTempoLine(tag, kind, point.x, point.y);
        }
        const int offset = InsertTempoAt(context, point, word);
        if (offset >= 0)
            PlaceTempoWord(*m_pScore, offset);
        return offset;
    }
    const int numerator = image.DataShort(tempo, width);
    const int denominator = image.DataShort(tempo, width + 2);
    int beats = image.DataShort(tempo, width + 4);
    // Both limits are allowed. A tempo outside them is not clamped but set to 0, which drops the
    // mark below.
    if (beats < kSlowestTempo || beats > kFastestTempo)
        beats = 0;
    const int unit = NiffBeatUnit(numerator, denominator);
    if (beats == 0 || unit == 0)
        return -1;
    // A context tempo of 0 means that none is set. The tempo is kept in quarters per minute: an
    // eighth at 120 becomes 60, given that it lasts half a quarter. No object is made in this
    // case, so the result is -1 and an invisible tag has nothing to hide.
    if (context->m_nTempo == 0) {
        context->m_nTempo =
            std::int16_t(MulDiv(beats, NoteValueDuration(unit), NoteValueDuration(kQuarter)));
        context->m_nBeatUnit = std::int16_t(unit);
        return -1;
    }
    CTempoMarkCursor mark(m_pScore, 0, -1);
    // The rectangle is a bare point; the box gets its size from PlaceMetronomeMark.
    const LRect rect{point.x, point.y, point.x, point.y};
    const int offset = mark.Insert(rect, unit, beats);
    if (offset < 0)
        return -1;
    PlaceMetronomeMark(*m_pScore, 0, offset, point.x, false);
    std::uint8_t* stream = GetObjectStream(context, 0);
    SRect& box = MetronomeView(stream + offset).m_Header.m_rcBox;
    // Only the vertical place is corrected: the box keeps its height and its bottom goes to the
    // file's y, while left and right stay as placed.
    const int boxHeight = box.bottom - box.top;
    box.bottom = ScoreCoordinate(point.y - m_Stave.top);
    box.top = ScoreCoordinate(box.bottom - boxHeight);
    return offset;
}
