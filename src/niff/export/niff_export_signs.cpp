// The symbols of one record: clefs, key and time signatures, tempo marks
// and texts, dynamics, repeat marks, fingerings, bowings, breath marks,
// free texts and chord symbols with their guitar grids.

#include "dialogs/chord_symbol.h"
#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "store/formatted_text.h"
#include "store/obj_cursor.h"
#include "store/tagged_cursors.h"
#include "store/text_table.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace
{

// "dynm" codes of the score's dynamic marks 0..15.
constexpr std::array<int, 16> kDynamicCodes = {0, 17, 19, 2,  3,  4, 5,  6,
                                               7, 8,  9,  12, 13, 1, 10, 20};
// "rept" codes of the score's repeat marks 0..11, and the second code.
constexpr std::array<int, 12> kRepeatCodes = {0, 20, 21, 12, 13, 17, 1, 16, 2, 19, 7, 0};
// Goes out with every repeat sign, whatever its first code is.
constexpr int kRepeatSecondCode = 6;
// The tempo words 1..8; 0 is an empty text.
constexpr std::array<const char*, 9> kTempoWords = {
    "", "Lento", "Largo", "Adagio", "Andante", "Allegro", "Allegretto", "Presto", "Prestissimo"};
// Crescendo and diminuendo words, and sforzando and sforzato.
constexpr int kDynmCrescendo = 17;
// The crescendo and diminuendo codes equal entries 1 and 2 of kDynamicCodes, so a "cres" record
// and a "dyns" mark 1 or 2 reach the file as the same dynamic.
constexpr int kDynmDiminuendo = 19;
constexpr int kDynmSforzando = 12;
constexpr int kDynmSforzato = 13;
// The kind word of an accelerando text that speeds up.
constexpr int kAccelerandoKind = 4;
// "artc" codes of the up and down bow, and the breath mark's "rest" shape.
constexpr int kArtcUpBow = 6;
constexpr int kArtcDownBow = 5;
constexpr int kBreathShape = 14;

// What a clef code turns into. nStep counts staff steps with the middle line at 4, so 2 is the
// line below it and 6 the line above.
struct ClefShape {
    int nShape;
    int nStep;
    int nOctave;
    int nPerMille; // how far down its box the clef's y lies
};

// Takes the code without its small-size bit. Codes that share shape and step differ in the octave
// number alone: 2, 8 and 9 give octaves 0, 1 and 2. Every code not listed, 1 included, gets the
// default row, so a caller needs no failure path.
ClefShape clefShape(int code)
{
    switch (code) {
    case 2:
        return {2, 6, 0, 313};
    case 3:
        return {3, 2, 0, 500};
    case 4:
        return {3, 4, 0, 500};
    case 5:
        return {3, 6, 0, 500};
    case 6:
        return {1, 2, 1, 616};
    case 7:
        return {1, 2, 2, 616};
    case 8:
        return {2, 6, 1, 313};
    case 9:
        return {2, 6, 2, 313};
    case 10:
        return {4, 4, 0, 500};
    default:
        return {1, 2, 0, 616};
    }
}

// Integer division drops the half towards zero: 3 and 6 give 4, while -3 and 0 give -1.
int middle(int a, int b)
{
    return (a + b) / 2;
}

// The chord's label with the at sign for every lower-case b.
std::string chordLabel(const GuitarChord& chord)
{
    // The replacement runs over the finished label, so it reaches each lower-case b wherever it
    // stands; a capital B is kept.
    std::string label = ComposeLabel(chord, kChordDefaultFlags);
    for (char& c : label)
        if (c == 'b')
            c = '@';
    return label;
}

// One hexadecimal value per string (the fret of a dot, 9 for an open
// dot; in the family format 10 for a cross), then in that format each
// barre as a backslash, its string, last string and row, and "/" and the
// fret at the top when above 1; in capitals.
std::string guitarGridText(const GuitarChord& chord, bool familyFormat)
{
    const int strings = ChordStringCount(chord);
    std::string values;
    std::string barres;
    char number[16];
    // Bounded by the chord's string count and by the array's size, so a count larger than the
    // array cannot read past it.
    for (int i = 0; i < strings && i < int(std::size(chord.m_awStrings)); ++i) {
        const int word = chord.m_awStrings[i];
        int value = 0;
        // The cross is tested before the dot, so in the family format a string whose word carries
        // both is written as a cross. In the other format the cross bit is ignored and the mark
        // kind alone decides, which leaves 0 for a string without a dot.
        if (familyFormat && (word & kMarkCross) != 0)
            value = 10;
        else if ((word & kMarkKindMask) == kMarkDot)
            value = (word & kMarkRowMask) != 0 ? (word & kMarkRowMask) : 9;
        std::snprintf(number, sizeof number, "%x", value);
        values += number;
        // Barres gather in their own string so that the values stay together at the front, one per
        // string. A barre on string 0 whose word has 5 in bits 12 to 15 and 2 in bits 8 to 11 adds
        // "\052".
        if (familyFormat && (word & kMarkBarre) != 0) {
            std::snprintf(number, sizeof number, "\\%x%x%x", i, (word >> 12) & 0x0F,
                          (word >> 8) & 0x0F);
            barres += number;
        }
    }
    std::string text = values + barres;
    const int position = chord.m_bPosition & 0x0F;
    // Position 0 or 1 adds nothing; position 5 adds "/5". Only the low four bits count, so the
    // suffix is a single hexadecimal digit.
    if (familyFormat && position > 1) {
        std::snprintf(number, sizeof number, "/%x", position);
        text += number;
    }
    // Runs last, over the whole text: the cross's "a" becomes "A", while decimal digits,
    // backslashes and the slash are unchanged.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Places a symbol by the left bottom corner of its box, as an offset from the last barline or
// chord and from the pass's y reference. With the box's left at 120 and nEventX at 100, x is 20.
bool CNiffExport::placeUsual(const StaffPass& pass, CNiffDataChunk* chunk,
                             const std::uint8_t* record)
{
    const SRect& box = NiffBoxOf(record);
    return NiffAddPlacement(*m_pForm, chunk, box.left - pass.nEventX,
                            box.bottom - pass.nYReference);
}

bool CNiffExport::writeClef(const StaffPass& pass, const std::uint8_t* record)
{
    const ClefRecord& clef = ClefView(record);
    // Bit 7 of the clef byte is the small-size flag, read again below; it must be masked off here
    // or a small clef would fall to the default shape.
    const ClefShape shape = clefShape(clef.m_bClef & 0x7F);
    CNiffClef* chunk = m_pForm->NewClef(nullptr);
    if (chunk == nullptr)
        return false;
    chunk->SetShape(shape.nShape);
    chunk->SetStaffStep(shape.nStep);
    chunk->SetOctaveNumber(shape.nOctave);
    const SRect& box = clef.m_Header.m_rcBox;
    // Multiplies before dividing to keep precision in integers: a box from 100 to 200 with 616 per
    // mille gives y 161.
    const int y = box.top + shape.nPerMille * (box.bottom - box.top) / 1000;
    return NiffAddPlacement(*m_pForm, chunk, middle(box.left, box.right) - pass.nEventX,
                            y - pass.nYReference) &&
           ((clef.m_bClef & 0x80) == 0 || m_pForm->AddSmallSize(chunk) != nullptr) &&
           NiffAddHiddenTag(*m_pForm, chunk, record);
}

// Besides writing the chunk, this sets the clock's measure length, so it has to run in score order
// with whatever reads that length.
bool CNiffExport::writeTimeSignature(const StaffPass& pass, const std::uint8_t* record)
{
    const TimeSignatureRecord& time = TimeSignatureView(record);
    const int top = time.m_bNumerator;
    const int bottom = time.m_bDenominator;
    // A zero denominator keeps the previous measure length, since no fraction can be made of it.
    // Without a numerator the measure is a whole one: 4 gives 4/4, 2 gives 2/2.
    if (bottom != 0)
        m_pClock->rMeasureLength =
            CRational(std::uint32_t(top != 0 ? top : bottom), std::uint32_t(bottom));
    CNiffTimeSignature* chunk = m_pForm->NewTimeSignature(nullptr);
    if (chunk == nullptr)
        return false;
    // A symbol (no numerator): common time, or cut time for any other.
    chunk->SetTopNumber(top != 0 ? top : bottom == 4 ? -1 : -2);
    // A symbol has no lower number of its own, so 255 goes out with the negative top number.
    chunk->SetBottomNumber(top != 0 ? bottom : 255);
    const SRect& box = time.m_Header.m_rcBox;
    // Centred on the box horizontally, but the box's height is not used: y is that of coordinate
    // 0, measured from the reference.
    return NiffAddPlacement(*m_pForm, chunk, middle(box.left, box.right) - pass.nEventX,
                            -pass.nYReference) &&
           NiffAddHiddenTag(*m_pForm, chunk, record);
}

bool CNiffExport::writeKeySignature(const StaffPass& pass, const std::uint8_t* record)
{
    const KeySignatureRecord& key = KeySignatureView(record);
    const int count = key.m_bCount;
    int code = 0;
    // Kind 1 is shifted past the first seven codes: three accidentals of kind 1 give 10, three of
    // another kind give 3. A count of zero gives 0 whatever the kind.
    if (count != 0)
        code = key.m_bKind == 1 ? 7 + count : count;
    CNiffKeySignature* chunk = m_pForm->NewKeySignature(nullptr);
    if (chunk == nullptr)
        return false;
    chunk->SetKeyCode(code);
    // Remembers the key per master staff, not per stave of the system, so the entry carries over
    // to the same staff in later systems. It is set only once the chunk exists.
    if (pass.pStaff != nullptr)
        keyCodeOf(pass.pStaff->nMaster) = code;
    return NiffAddPlacement(*m_pForm, chunk, key.m_Header.m_rcBox.left - pass.nEventX,
                            -pass.nYReference) &&
           NiffAddHiddenTag(*m_pForm, chunk, record);
}

// Shared by metronome marks and tempo texts. A mark passes -1 for the text; a text passes beat 0/0
// and tempo 0. The filling is a generic lambda because the long and short chunks are different
// types with the same setters.
bool CNiffExport::writeTempoChunk(const StaffPass& pass, const std::uint8_t* record,
                                  std::int32_t text, const CRational& beat, int beatsPerMinute)
{
    const auto fill = [&](auto* chunk) {
        if (chunk == nullptr)
            return false;
        chunk->SetText(text);
        chunk->SetBeatsPerMinute(beatsPerMinute);
        return chunk->SetBeatUnit(beat.Num(), beat.Den()) && placeUsual(pass, chunk, record) &&
               NiffAddHiddenTag(*m_pForm, chunk, record);
    };
    return m_Variant.bLongOffsets ? fill(m_pForm->NewTempoMarkingLong(nullptr))
                                  : fill(m_pForm->NewTempoMarking(nullptr));
}

bool CNiffExport::writeMetronomeMark(const StaffPass& pass, std::uint8_t* record)
{
    CTempoMarkCursor mark;
    // Reads the mark from the record itself; a record the cursor does not accept ends the write
    // with false, unlike the unknown values elsewhere that are skipped with true.
    if (mark.SetDetached(record) == 0)
        return false;
    int num = 1;
    int den = 4;
    mark.GetNoteRatio(num, den);
    return writeTempoChunk(pass, record, -1, CRational(std::uint32_t(num), std::uint32_t(den)),
                           MetronomeView(record).m_wTempo);
}

bool CNiffExport::writeTempoText(const StaffPass& pass, const std::uint8_t* record)
{
    const std::uint32_t tag = TagOfRecord(record);
    std::string text;
    if (tag == ObjTag("temp")) {
        const int word = TempoWordView(record).m_bWord;
        // A word outside the table is skipped and reported as success, so the export goes on. Word
        // 0 is inside it and still writes a chunk, with an empty text.
        if (word < 0 || word >= int(kTempoWords.size()))
            return true;
        text = kTempoWords[std::size_t(word)];
    } else if (tag == ObjTag("acct")) {
        text = ExtenderLineView(record).m_wVariant == kAccelerandoKind ? "accel." : "decel.";
    } else {
        text = "rit.";
    }
    // addString returns an offset, not a status, so the form's error state is checked before the
    // offset is used.
    const std::int32_t offset = addString(text);
    return !m_pForm->HasError() && writeTempoChunk(pass, record, offset, CRational(0, 0), 0);
}

bool CNiffExport::writeDynamic(const StaffPass& pass, const std::uint8_t* record)
{
    const std::uint32_t tag = TagOfRecord(record);
    int code = 0;
    if (tag == ObjTag("dyns")) {
        const int mark = DynamicView(record).m_bMark;
        if (mark >= int(kDynamicCodes.size()))
            return true;
        code = kDynamicCodes[std::size_t(mark)];
    } else if (tag == ObjTag("cres")) {
        // A kind with no word of its own is left out, as unknown objects are.
        const int kind = ExtenderLineView(record).m_wVariant;
        if (kind != 1 && kind != 2)
            return true;
        code = kind == 1 ? kDynmCrescendo : kDynmDiminuendo;
    } else {
        // Reached by any tag other than "dyns" and "cres"; variant 1 is the sforzando, every other
        // variant the sforzato.
        code = ExtenderLineView(record).m_wVariant == 1 ? kDynmSforzando : kDynmSforzato;
    }
    CNiffDynamic* chunk = m_pForm->NewDynamic(nullptr);
    if (chunk == nullptr)
        return false;
    chunk->SetCode(code);
    return placeUsual(pass, chunk, record) && NiffAddHiddenTag(*m_pForm, chunk, record);
}

// Each branch makes its own chunk type, sets its values and placement, then leaves it in the
// common pointer so the hidden tag is added once at the end. A tag not tested here is written as a
// piano pedal, so callers must pass only small marks.
bool CNiffExport::writeSmallMark(const StaffPass& pass, const std::uint8_t* record)
{
    const std::uint32_t tag = TagOfRecord(record);
    const SmallMarkRecord& mark = SmallMarkView(record);
    const SRect& box = mark.m_Header.m_rcBox;
    CNiffDataChunk* chunk = nullptr;
    if (tag == ObjTag("repe")) {
        if (mark.m_bValue >= kRepeatCodes.size())
            return true;
        CNiffRepeatSign* repeat = m_pForm->NewRepeatSign(nullptr);
        if (repeat == nullptr)
            return false;
        repeat->SetRepeatSignCode(kRepeatCodes[mark.m_bValue]);
        repeat->SetSecondCode(kRepeatSecondCode);
        chunk = repeat;
        // Uses the record's anchor within the box and the box's top, where the usual placement
        // takes the left edge and the bottom.
        if (!NiffAddPlacement(*m_pForm, chunk, mark.m_Header.m_nAnchorDx + box.left - pass.nEventX,
                              box.top - pass.nYReference))
            return false;
    } else if (tag == ObjTag("fing")) {
        CNiffFingering* finger = m_pForm->NewFingering(nullptr);
        if (finger == nullptr)
            return false;
        finger->SetFingering(mark.m_bValue);
        chunk = finger;
        // Names "tmsl" as the anchor, which fits a placement counted from the last barline or
        // chord instead of from a note.
        if (!NiffAddAnchorOverride(*m_pForm, chunk, NiffFourCC("tmsl")) ||
            !placeUsual(pass, chunk, record))
            return false;
    } else if (tag == ObjTag("bowg")) {
        CNiffArticulation* bow = m_pForm->NewArticulation(nullptr);
        if (bow == nullptr)
            return false;
        bow->SetShape(mark.m_bValue == 0 ? kArtcUpBow : kArtcDownBow);
        chunk = bow;
        if (!NiffAddAnchorOverride(*m_pForm, chunk, NiffFourCC("tmsl")) ||
            !NiffAddPlacement(*m_pForm, chunk, middle(box.left, box.right) - pass.nEventX,
                              middle(box.top, box.bottom) - pass.nYReference))
            return false;
    } else if (tag == ObjTag("brth")) {
        CNiffRest* breath = m_pForm->NewRest(nullptr);
        if (breath == nullptr)
            return false;
        breath->SetShape(kBreathShape);
        // With a height of 64 a step is 8, so a box centred at y 36 gives (64 + 4 - 36) / 8 = 4,
        // the middle line.
        breath->SetStaffStep(NiffStaffStepAt(pass.nHeight, middle(box.top, box.bottom)));
        chunk = breath;
        // Written as a rest of duration 0/1, so the breath mark takes up no time.
        if (!breath->SetDuration(0, 1) ||
            !NiffAddPlacement(*m_pForm, chunk, middle(box.left, box.right) - pass.nEventX,
                              middle(box.top, box.bottom) - pass.nYReference))
            return false;
    } else {
        CNiffPianoPedal* pedal = m_pForm->NewPianoPedal(nullptr);
        if (pedal == nullptr)
            return false;
        pedal->SetShape(mark.m_bValue == 0 ? 2 : 1);
        chunk = pedal;
        if (!placeUsual(pass, chunk, record))
            return false;
    }
    return NiffAddHiddenTag(*m_pForm, chunk, record);
}

bool CNiffExport::writeText(const StaffPass& pass, const std::uint8_t* record)
{
    const int index = TextView(record).m_nText;
    const CStaveTextTable table(&m_Score, kNiffWalkCursor);
    // An index of zero or less, or one the table has no string for, becomes an empty text; the
    // chunk is still written to hold the place.
    const char* stored = index > 0 ? table.GetString(index) : nullptr;
    const CFormattedText text(stored != nullptr ? stored : "");
    // Only the first line of the formatted text reaches the file.
    const std::int32_t offset = addString(text.GetLine(0));
    const int style = stored != nullptr ? table.GetStyle(index, false) : 0;
    if (m_pForm->HasError())
        return false;
    const auto fill = [&](auto* chunk) {
        if (chunk == nullptr)
            return false;
        chunk->SetText(offset);
        // A style with bit 15 set gets no font tag. Where no string was found the style is 0, so
        // the tag is added with 0.
        return placeUsual(pass, chunk, record) && NiffAddHiddenTag(*m_pForm, chunk, record) &&
               ((style & kNiffNoFontBit) != 0 || NiffAddShortTag(m_pForm->AddFontId(chunk), style));
    };
    return m_Variant.bLongOffsets ? fill(m_pForm->NewTextLong(nullptr))
                                  : fill(m_pForm->NewText(nullptr));
}

bool CNiffExport::writeChordSymbol(const StaffPass& pass, const std::uint8_t* record)
{
    const GuitarChord& chord = RecordView<ChordDiagramRecord>(record).m_Chord;
    const std::int32_t label = addString(chordLabel(chord));
    if (m_pForm->HasError())
        return false;
    const bool grid = chord.m_bGrid != 0;
    // The grid goes out before the chord symbol, because the symbol then names "gtgr" as its
    // anchor.
    if (grid) {
        const std::int32_t fingering = addString(guitarGridText(chord, m_Variant.bSingleFile));
        if (m_pForm->HasError())
            return false;
        const auto fill = [&](auto* chunk) {
            if (chunk == nullptr)
                return false;
            // The same byte is the grid's switch and, in its low four bits, its number of frets.
            chunk->SetNumberOfFrets(chord.m_bGrid & 0x0F);
            chunk->SetNumberOfStrings(ChordStringCount(chord));
            chunk->SetText(fingering);
            return placeUsual(pass, chunk, record) && NiffAddHiddenTag(*m_pForm, chunk, record);
        };
        if (!(m_Variant.bLongOffsets ? fill(m_pForm->NewGuitarGridLong(nullptr))
                                     : fill(m_pForm->NewGuitarGrid(nullptr))))
            return false;
    }
    const auto fill = [&](auto* chunk) {
        if (chunk == nullptr)
            return false;
        chunk->SetText(label);
        if (!NiffAddAnchorOverride(*m_pForm, chunk, NiffFourCC(grid ? "gtgr" : "tmsl")))
            return false;
        // With a grid the symbol gets no placement of its own, since it hangs on the grid just
        // placed; without one it is placed like other symbols.
        return (grid || placeUsual(pass, chunk, record)) &&
               NiffAddHiddenTag(*m_pForm, chunk, record);
    };
    return m_Variant.bLongOffsets ? fill(m_pForm->NewChordSymbolLong(nullptr))
                                  : fill(m_pForm->NewChordSymbol(nullptr));
}
