// Stems, rests and note heads: a "stem" with its marks, the "note" chunks
// of its heads with their accidentals, dots, glissandos and arpeggio
// nodes, and a stem without heads as a "rest".

#include "geometry/glyph_tables.h"
#include "geometry/note_glyphs.h"
#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "store/obj_cursor.h"

namespace
{

// Articulation and ornament codes of the "artc" and "ornm" chunks.
constexpr int kArtcFermata = 8;
constexpr int kOrnmTurn = 5;
constexpr int kOrnmMordent = 1;
constexpr int kOrnmInvertedMordent = 2;
// An ornament byte from 0x80 to 0xbf puts the ornament above the note.
constexpr int kOrnamentAboveLow = 0x80;
constexpr int kOrnamentAboveHigh = 0xbf;
// "rest" shape of a rest over several measures, drawn on the middle line.
constexpr int kMultiMeasureRestShape = 12;
// "pren" code of parentheses around an accidental.
constexpr int kParenthesesCode = 7;
// The glissando byte of a stem: one starts here, one ends here.
constexpr std::uint8_t kGlissandoStarts = 0x80;
constexpr std::uint8_t kGlissandoEnds = 0xc0;
// The arpeggio byte: the stem belongs to its chord's arpeggio; the first
// and the last of the chord's arpeggiated stems.
constexpr std::uint8_t kArpeggiated = 0x80;
// These two bits are set in the stem records by markArpeggioStems and read by writeArpeggioNode,
// so the marking has to come before the chord's heads are written.
constexpr std::uint8_t kFirstArpeggiated = 0x01;
constexpr std::uint8_t kLastArpeggiated = 0x02;

// The low four bits hold the note value code. In a rest over several measures the same byte holds
// 0x80 and a measure count instead, so there the result is no note value and writeRest does not
// use it.
int codeOf(const StemRecord& stem)
{
    return stem.m_bValue & 0x0F;
}

int dotsOf(const StemRecord& stem)
{
    return stem.m_bDots & 0x0F;
}

// A mark's vertical placement: 1 (above) when the bit pair is exactly its
// upper bit, else 2 (below).
int pairPlacement(int bits)
{
    // Both bits set (3) counts as below, just like the lower bit alone. Callers leave out the mark
    // when the pair is 0.
    return bits == 2 ? 1 : 2;
}

// The "acdl" shape of an ornament's accidental (bits 1-3 of its byte).
int ornamentAccidentalShape(int bits)
{
    // The bits are tested in order, so 0x02 wins over 0x04. The caller skips a value of 0, which
    // leaves bit 3 alone (0x08) for the last return.
    if ((bits & 0x02) != 0)
        return 4;
    if ((bits & 0x04) != 0)
        return 2;
    return 3;
}

// The "acdl" shape of a note's accidental byte.
int noteAccidentalShape(std::uint8_t accidental)
{
    // Only the high four bits choose the shape; bit 2 of the low half asks for parentheses and is
    // handled by writeNote. A byte of 0x24 gives shape 2 in parentheses.
    switch (accidental >> 4) {
    case 0x2:
        return 2;
    case 0x3:
        return 1;
    case 0x8:
        return 4;
    case 0xc:
        return 5;
    default:
        return 3;
    }
}

int headShape(int code)
{
    // Codes 0 and 1 share shape 1, codes 2 and 3 keep their own number, and every shorter value
    // has shape 4.
    if (code <= 1)
        return 1;
    return code <= 3 ? code : 4;
}

} // namespace

// The point where the stem is placed. For a stem up it is the top of the box, moved right by the
// width of the head; for a stem down it is the bottom, with no such move.
SPoint NiffStemAnchor(const std::uint8_t* record, int height, bool grace)
{
    const StemRecord& stem = StemView(record);
    const SRect& box = stem.m_Header.m_rcBox;
    const bool up = (stem.m_bShape & kStemUp) != 0;
    int x = box.left + stem.m_Header.m_nAnchorDx;
    // The width is a percentage of the height, and the added 50 rounds to the nearest unit: 130
    // percent of 32 is 4160, plus 50 and divided by 100 gives 42.
    if (up)
        x += (GlyphWidthPercent(NoteGlyphsOf(stem.m_bValue & 0x0F, grace).m_nHead) * height + 50) /
             100;
    return SPoint{x, up ? box.top : box.bottom};
}

// The stem, rest and line writers pass offsets from the event and the vertical reference here, not
// page coordinates.
bool NiffAddPlacement(CNiffForm& form, CNiffDataChunk* chunk, int x, int y)
{
    CNiffTagOf<4>* tag = form.AddAbsolutePlacement(chunk);
    if (tag == nullptr)
        return false;
    tag->SetShorts(x, y);
    return true;
}

bool NiffAddLogicalPlacement(CNiffForm& form, CNiffDataChunk* chunk, int horizontal, int vertical,
                             int proximity)
{
    CNiffTagOf<3>* tag = form.AddLogicalPlacement(chunk);
    if (tag == nullptr)
        return false;
    tag->SetByte(0, horizontal);
    tag->SetByte(1, vertical);
    tag->SetByte(2, proximity);
    return true;
}

// Takes the result of an Add call directly, with null meaning that the tag could not be made. This
// lets callers chain several tags with && and stop at the first failure.
bool NiffAddShortTag(CNiffTagOf<2>* tag, int value)
{
    if (tag == nullptr)
        return false;
    tag->SetShort(value);
    return true;
}

bool NiffAddHiddenTag(CNiffForm& form, CNiffDataChunk* chunk, const std::uint8_t* record)
{
    // A visible record needs no tag and succeeds at once; only a hidden one can fail here.
    return !NiffIsHidden(record) || form.AddInvisible(chunk) != nullptr;
}

bool NiffAddAnchorOverride(CNiffForm& form, CNiffDataChunk* chunk, std::uint32_t chunkId)
{
    CNiffTagOf<4>* tag = form.AddAnchorOverride(chunk);
    if (tag == nullptr)
        return false;
    tag->SetFourCC(chunkId);
    return true;
}

// Writes the stem and sets up the pass for its heads. pass.pStem is set for every stem but
// pass.pNoteStem only for one with heads, so the two differ after a rest, which is how writeNote
// knows to skip a head there.
bool CNiffExport::writeStem(StaffPass& pass, const std::uint8_t* record)
{
    pass.pStem = record;
    const StemRecord& stem = StemView(record);
    if (StemNoteCount(stem) == 0)
        return writeRest(pass, record);
    pass.pNoteStem = record;
    pass.pNote = nullptr;
    pass.nNoteIndex = 0;

    CNiffStem* chunk = m_pForm->NewStem(nullptr);
    if (chunk == nullptr)
        return false;
    const int code = codeOf(stem);
    const SRect& box = stem.m_Header.m_rcBox;
    const SPoint anchor = NiffStemAnchor(record, pass.nHeight, pass.bInGraceChord);
    // The height tag is written for every stem: codes up to 2 get 0, higher codes the height of
    // the box.
    if (!NiffAddPlacement(*m_pForm, chunk, anchor.x - pass.nEventX, anchor.y - pass.nYReference) ||
        !NiffAddShortTag(m_pForm->AddHeight(chunk), code > 2 ? box.bottom - box.top : 0) ||
        !NiffAddLogicalPlacement(*m_pForm, chunk, 0, (stem.m_bShape & kStemUp) != 0 ? 1 : 2, 0))
        return false;
    // Code 5 gives one flag, code 6 two. The flagged bit must be set as well, so a short note
    // without it gets no flag count.
    if ((stem.m_bShape & kStemFlagged) != 0 && code > 4) {
        CNiffTagOf<1>* flags = m_pForm->AddNumberOfFlags(chunk);
        if (flags == nullptr)
            return false;
        flags->SetByte(0, code - 4);
    }
    if (!NiffAddShortTag(m_pForm->AddVoiceId(chunk), stem.m_bVoice & 0x3F) ||
        !NiffAddHiddenTag(*m_pForm, chunk, record))
        return false;
    if (pass.bInGraceChord) {
        // The grace note's place in its group, then the place of the next.
        CRational offset = pass.rGraceOffset;
        // The reduced value is a copy; the running offset in the pass moves on only after this
        // stem's tag is written.
        offset.Reduce();
        CNiffGraceNoteTag* grace = nullptr;
        if (m_pForm->AddSlashedStem(chunk) == nullptr || m_pForm->AddSmallSize(chunk) == nullptr ||
            (grace = m_pForm->AddGraceNote(chunk)) == nullptr ||
            !grace->SetRational(offset.Num(), offset.Den()))
            return false;
        // The grace note's own value, scaled to the group, is added to the offset for the next
        // stem. From a start of 0 with scaled values of 1/32, the stems get 0, 1/32 and 1/16.
        // writeNote works out the same duration for the heads.
        CRational value = GetEventDuration({code, 0, true}, m_pClock->rMeasureLength);
        value.MultiplyBy(pass.rGraceScale);
        value.Reduce();
        if (!pass.rGraceOffset.Add(value.Num(), value.Den()))
            return false;
    }
    if (!writeStemMarks(record, false))
        return false;
    const int strokes = stem.m_bTremolo & 0x07;
    if (strokes != 0) {
        CNiffTremolo* tremolo = m_pForm->NewTremolo(nullptr);
        if (tremolo == nullptr)
            return false;
        tremolo->SetStrokeCount(strokes);
        tremolo->SetSecondCount(0);
    }
    return true;
}

// Writes the marks as chunks after the stem or rest they belong to. A rest passes restMarksOnly
// and gets no more than its fermata.
bool CNiffExport::writeStemMarks(const std::uint8_t* record, bool restMarksOnly)
{
    const StemRecord& stem = StemView(record);
    // Makes either kind of chunk and then handles it through the common base, so that the
    // placement is written in one place.
    const auto mark = [this](bool ornament, int code, int vertical) {
        CNiffDataChunk* chunk = nullptr;
        if (ornament) {
            CNiffOrnament* made = m_pForm->NewOrnament(nullptr);
            if (made != nullptr)
                made->SetShape(code);
            chunk = made;
        } else {
            CNiffArticulation* made = m_pForm->NewArticulation(nullptr);
            if (made != nullptr)
                made->SetShape(code);
            chunk = made;
        }
        return chunk != nullptr && NiffAddLogicalPlacement(*m_pForm, chunk, 0, vertical, 0);
    };
    const int fermata = stem.m_bFermataBowing & 0x03;
    if (fermata != 0 && !mark(false, kArtcFermata, pairPlacement(fermata)))
        return false;
    if (restMarksOnly)
        return true;
    // The articulation pairs of byte 21, in the order the marks stack.
    struct Pair {
        int shift;
        int code;
    };
    // Each pair of bits is one articulation, its value giving the side. A byte of 0x24 has 1 at
    // shift 2 and 2 at shift 4: code 2 is written below, then code 3 above.
    static constexpr Pair kPairs[] = {{2, 2}, {0, 1}, {6, 4}, {4, 3}};
    for (const Pair& pair : kPairs) {
        const int bits = (stem.m_bArticulations >> pair.shift) & 0x03;
        if (bits != 0 && !mark(false, pair.code, pairPlacement(bits)))
            return false;
    }
    struct Ornament {
        std::uint8_t value;
        int code;
    };
    const Ornament ornaments[] = {{stem.m_bTurn, kOrnmTurn},
                                  {stem.m_bMordent, kOrnmMordent},
                                  {stem.m_bInvertedMordent, kOrnmInvertedMordent}};
    for (const Ornament& ornament : ornaments) {
        if (ornament.value == 0)
            continue;
        // One byte carries both the side and the accidental. 0x84 lies in the range for above and
        // has 0x04 among bits 1 to 3, so the ornament goes above with an accidental of shape 2;
        // 0xc4 has the same accidental below.
        const int vertical =
            ornament.value >= kOrnamentAboveLow && ornament.value <= kOrnamentAboveHigh ? 1 : 2;
        if (!mark(true, ornament.code, vertical))
            return false;
        const int accidental = ornament.value & 0x0E;
        if (accidental == 0)
            continue;
        CNiffAccidental* chunk = m_pForm->NewAccidental(nullptr);
        if (chunk == nullptr)
            return false;
        chunk->SetShape(ornamentAccidentalShape(accidental));
        // The accidental hangs from the ornament written just before it and takes the same side.
        if (m_pForm->AddSmallSize(chunk) == nullptr ||
            !NiffAddAnchorOverride(*m_pForm, chunk, NiffFourCC("ornm")) ||
            !NiffAddLogicalPlacement(*m_pForm, chunk, 0, vertical, 0))
            return false;
    }
    return true;
}

bool CNiffExport::writeRest(StaffPass& pass, const std::uint8_t* record)
{
    const StemRecord& stem = StemView(record);
    const SRect& box = stem.m_Header.m_rcBox;
    CNiffRest* rest = m_pForm->NewRest(nullptr);
    if (rest == nullptr)
        return false;
    // The top bit turns the other seven into a measure count: 0x84 is a rest over four measures,
    // written with the numeral 4.
    const bool multiMeasure = (stem.m_bValue & 0x80) != 0;
    const int code = codeOf(stem);
    if (multiMeasure) {
        rest->SetShape(kMultiMeasureRestShape);
        rest->SetStaffStep(kNiffMiddleLineStep);
    } else {
        // The edge that sets the staff step depends on the code: the top of the box for 2, the
        // bottom for 3, otherwise the middle. A box from 40 to 56 gives 48 for code 4. The
        // placement further down uses the middle for all of them.
        const int y = code == 2 ? box.top : code == 3 ? box.bottom : (box.top + box.bottom) / 2;
        rest->SetShape(code);
        rest->SetStaffStep(NiffStaffStepAt(pass.nHeight, y));
    }
    // The duration comes from the event on the current clock and not from the stem's code, so
    // m_pClock must already stand at this event.
    const CRational& duration = m_pClock->rEventDuration;
    if (!rest->SetDuration(duration.Num(), duration.Den()) ||
        !NiffAddPlacement(*m_pForm, rest, (box.left + box.right) / 2 - pass.nEventX,
                          (box.top + box.bottom) / 2 - pass.nYReference))
        return false;
    if (multiMeasure && !NiffAddShortTag(m_pForm->AddRestNumeral(rest), stem.m_bValue & 0x7F))
        return false;
    if (!NiffAddShortTag(m_pForm->AddVoiceId(rest), stem.m_bVoice & 0x3F) ||
        !NiffAddHiddenTag(*m_pForm, rest, record))
        return false;
    for (int dot = 0; dot < dotsOf(stem); ++dot)
        if (m_pForm->NewAugmentationDot(nullptr) == nullptr)
            return false;
    return writeStemMarks(record, true);
}

// Writes one head and what hangs from it, in the order accidental, parentheses, dots, glissando,
// arpeggio node. It relies on writeStem having set the stem and cleared the head index.
bool CNiffExport::writeNote(StaffPass& pass, const std::uint8_t* record)
{
    // A head belongs to the stem just before it; one after a rest has none.
    if (pass.pStem == nullptr || pass.pStem != pass.pNoteStem)
        return true;
    const StemRecord& stem = StemView(pass.pNoteStem);
    const NoteRecord& note = NoteView(record);
    const int code = codeOf(stem);

    CNiffNotehead* head = m_pForm->NewNotehead(nullptr);
    if (head == nullptr)
        return false;
    head->SetShape(headShape(code));
    // The stored position is shifted by 128 to fit a byte without sign: 132 is step 4, 124 is step
    // -4.
    head->SetStaffStep(int(note.m_bPosition) - 128);
    // An ordinary head lasts as long as the event. A grace note takes no time from the clock's
    // event, so its duration is worked out from its own code and the scale of its group.
    CRational duration = m_pClock->rEventDuration;
    if (pass.bInGraceChord) {
        duration = GetEventDuration({code, 0, true}, m_pClock->rMeasureLength);
        duration.MultiplyBy(pass.rGraceScale);
        duration.Reduce();
    }
    if (!head->SetDuration(duration.Num(), duration.Den()) ||
        !NiffAddLogicalPlacement(*m_pForm, head, (note.m_bPlacement & 0x80) != 0 ? 2 : 1, 0, 0))
        return false;

    // What follows the head, by the kind of the last chunk: the glissando
    // and the arpeggio node name it as what they hang from.
    std::uint32_t last = 0;
    // Values below 4 mean no accidental. From 4 up there is one, and the bit 0x04 adds parentheses
    // as a chunk of its own.
    if (note.m_bAccidental >= 4) {
        CNiffAccidental* accidental = m_pForm->NewAccidental(nullptr);
        if (accidental == nullptr)
            return false;
        accidental->SetShape(noteAccidentalShape(note.m_bAccidental));
        last = NiffFourCC("acdl");
        if ((note.m_bAccidental & 0x04) != 0) {
            CNiffParenthesis* parentheses = m_pForm->NewParenthesis(nullptr);
            if (parentheses == nullptr)
                return false;
            parentheses->SetShape(kParenthesesCode);
            last = NiffFourCC("pren");
        }
    }
    // The dots are stored on the stem but written again for each head. With an accidental and one
    // dot, "last" ends up as "augd", so a glissando hangs from the dot.
    for (int dot = 0; dot < dotsOf(stem); ++dot) {
        if (m_pForm->NewAugmentationDot(nullptr) == nullptr)
            return false;
        last = NiffFourCC("augd");
    }
    // Both values have the top bit set, so the whole byte is compared and not single bits.
    if (stem.m_bGlissando == kGlissandoStarts || stem.m_bGlissando == kGlissandoEnds) {
        int id = -1;
        if (stem.m_bGlissando == kGlissandoStarts) {
            id = m_nGlissandoId = newId();
            m_bGlissandoOpen = true;
        } else if (m_bGlissandoOpen) {
            id = m_nGlissandoId;
            m_bGlissandoOpen = false;
        }
        CNiffGlissando* glissando = m_pForm->NewGlissando(nullptr);
        if (glissando == nullptr || !NiffAddShortTag(m_pForm->AddId(glissando), id) ||
            (last != 0 && !NiffAddAnchorOverride(*m_pForm, glissando, last)))
            return false;
        last = NiffFourCC("glis");
    }
    if (!writeArpeggioNode(pass, pass.pNoteStem, last))
        return false;
    pass.pNote = record;
    // The index is raised only after the arpeggio node, which compares it with 0 for the first
    // head and with the note count less one for the last.
    ++pass.nNoteIndex;
    return true;
}

// An arpeggio is written as two nodes with one id: one at the first head of the stem marked first,
// one at the last head of the stem marked last. Heads in between write nothing.
bool CNiffExport::writeArpeggioNode(const StaffPass& pass, const std::uint8_t* record,
                                    std::uint32_t lastKind)
{
    const StemRecord& stem = StemView(record);
    if (pass.pArpeggio == nullptr || (stem.m_bArpeggio & kArpeggiated) == 0)
        return true;
    const ArpeggioRecord& arpeggio = ArpeggioView(pass.pArpeggio);
    const bool severalStaves = arpeggio.m_bFirstStave != arpeggio.m_bLastStave;
    const int stave = pass.pStaff->nIndex;
    // When the arpeggio crosses staves, only its first stave may start it and only its last may
    // end it. The id therefore stays in m_ArpeggioIds from one stave to the other.
    const bool start = (stem.m_bArpeggio & kFirstArpeggiated) != 0 && pass.nNoteIndex == 0 &&
                       (!severalStaves || stave == arpeggio.m_bFirstStave);
    const bool end = (stem.m_bArpeggio & kLastArpeggiated) != 0 &&
                     pass.nNoteIndex == StemNoteCount(stem) - 1 &&
                     (!severalStaves || stave == arpeggio.m_bLastStave);
    if (!start && !end)
        return true;
    int id = -1;
    if (start) {
        id = newId();
        m_ArpeggioIds[arpeggio.m_wId] = id;
    } else {
        id = findId(m_ArpeggioIds, arpeggio.m_wId);
        m_ArpeggioIds.erase(arpeggio.m_wId);
    }
    CNiffArpeggio* node = m_pForm->NewArpeggio(nullptr);
    return node != nullptr && NiffAddShortTag(m_pForm->AddId(node), id) &&
           (lastKind == 0 || NiffAddAnchorOverride(*m_pForm, node, lastKind));
}

// Sets the first and last bits in the stem records of the chord at pass.nAt, changing the records
// themselves. It looks no further than the next "vrte".
void CNiffExport::markArpeggioStems(StaffPass& pass)
{
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    const int stems = ChordView(records[pass.nAt]).m_bStems & 0x0F;
    if (stems == 0)
        return;
    bool singleStave = true;
    bool firstMarked = false;
    int count = 0;
    StemRecord* lastArpeggiated = nullptr;
    for (std::size_t i = pass.nAt + 1; i < records.size(); ++i) {
        const std::uint32_t tag = TagOfRecord(records[i]);
        if (tag == ObjTag("vrte"))
            break;
        // The stave range has to be known before the stems are judged, so it takes effect for
        // stems that follow this record; until then a single stave is assumed.
        if (tag == ObjTag("arpg")) {
            const ArpeggioRecord& arpeggio = ArpeggioView(records[i]);
            singleStave = arpeggio.m_bFirstStave == arpeggio.m_bLastStave;
            continue;
        }
        if (tag != ObjTag("stem"))
            continue;
        ++count;
        StemRecord& stem = StemView(records[i]);
        // A stem outside the arpeggio closes the run before it. Of three stems with only the first
        // two arpeggiated, the second is marked last here. Across staves this is not done, as the
        // arpeggio may go on elsewhere.
        if ((stem.m_bArpeggio & kArpeggiated) == 0) {
            if (singleStave && lastArpeggiated != nullptr)
                lastArpeggiated->m_bArpeggio |= kLastArpeggiated;
            lastArpeggiated = nullptr;
            continue;
        }
        if (!firstMarked) {
            stem.m_bArpeggio |= kFirstArpeggiated;
            firstMarked = true;
        }
        // No later stem can close the run once the chord's final stem is reached, so that stem is
        // marked directly. The count includes stems outside the arpeggio.
        if (count == stems)
            stem.m_bArpeggio |= kLastArpeggiated;
        lastArpeggiated = &stem;
    }
}
