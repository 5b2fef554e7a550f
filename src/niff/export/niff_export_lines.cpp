// Lines over time: hairpins, octave signs, pedal lines and trills. Each
// start takes an id kept under its group id; its end or parts find it
// there.

#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "store/obj_cursor.h"

namespace
{

// The octave sign's variant word of an "8va" above the notes.
constexpr int kOctaveAboveVariant = 0x1000;
// Pedal styles of a line and its parts, and the "pdlp" shapes they give.
constexpr int kPedalStyleBracket = 16;
constexpr int kPedalStyleBracketUp = 32;
constexpr int kPedalLineBracket = 5;
constexpr int kPedalLineBracketUp = 7;
constexpr int kPedalPartLastBracket = 4;
constexpr int kPedalPartBracket = 8;
constexpr int kPedalPartBracketUp = 6;
// "ornm" codes of a trill sign and of a trill line.
constexpr int kOrnmTrill = 7;
constexpr int kOrnmTrillLine = 10;

int width(const SRect& box)
{
    return box.right - box.left;
}

int height(const SRect& box)
{
    return box.bottom - box.top;
}

// The shape of a trill's accidental by its value byte: 2 sharp, 4 flat,
// 6 natural, any other none.
int trillAccidentalShape(int value)
{
    switch (value) {
    case 2:
        return 4;
    case 4:
        return 2;
    case 6:
        return 3;
    default:
        return 0;
    }
}

} // namespace

// One call writes one node of a two-node hairpin: a "dyn-" record ends it, any other record starts
// it. The start keeps its id under the record's group id. The end looks the id up and removes it,
// so a later hairpin with the same group id cannot be joined to this one.
bool CNiffExport::writeHairpin(const StaffPass& pass, const std::uint8_t* record)
{
    const LineRecord& line = LineView(record);
    CNiffHairpin* chunk = m_pForm->NewHairpin(nullptr);
    if (chunk == nullptr)
        return false;
    if (TagOfRecord(record) == ObjTag("dyn-")) {
        chunk->SetDirection(0);
        const int id = findId(m_HairpinIds, line.m_wId);
        m_HairpinIds.erase(line.m_wId);
        // A negative id means that no start is open for the group. The end node is then written
        // without an id tag, and the call still succeeds.
        return id < 0 || NiffAddShortTag(m_pForm->AddId(chunk), id);
    }
    const int id = newId();
    m_HairpinIds[line.m_wId] = id;
    chunk->SetDirection((line.m_bValue & 0x01) != 0 ? 2 : 1);
    const SRect& box = line.m_Header.m_rcBox;
    // Positions are offsets from the event and the vertical reference: a box with its left at 340
    // under an event at 300 gives x 40. The chain stops at the first tag that cannot be added and
    // hands that failure to the caller.
    return NiffAddShortTag(m_pForm->AddId(chunk), id) &&
           NiffAddShortTag(m_pForm->AddWidth(chunk), width(box)) &&
           NiffAddShortTag(m_pForm->AddHeight(chunk), height(box)) &&
           NiffAddPlacement(*m_pForm, chunk, box.left - pass.nEventX, box.top - pass.nYReference) &&
           NiffAddShortTag(m_pForm->AddNumberOfNodes(chunk), 2) &&
           NiffAddHiddenTag(*m_pForm, chunk, record);
}

// Start and end go through the same code. An "all8" record takes a new id, a kind (1 above, 2
// below) and a text; any other record is read as the end and takes over the id of its group, with
// kind 0 and text -1.
bool CNiffExport::writeOctaveSign(const StaffPass& pass, const std::uint8_t* record)
{
    const bool start = TagOfRecord(record) == ObjTag("all8");
    int id = -1;
    int kind = 0;
    std::int32_t text = -1;
    if (start) {
        const ExtenderLineRecord& line = ExtenderLineView(record);
        id = newId();
        m_OctaveIds[line.m_wId] = id;
        kind = line.m_wVariant == kOctaveAboveVariant ? 1 : 2;
        text = addString(kind == 1 ? "8va" : "8vb");
        // The number from addString is not tested itself; a failure is read from the form's error
        // state, before a chunk is made that would refer to the text.
        if (m_pForm->HasError())
            return false;
    } else {
        const std::uint16_t group = ExtenderPartView(record).m_wId;
        id = findId(m_OctaveIds, group);
        m_OctaveIds.erase(group);
    }
    // The lambda is generic so that one body fills whichever chunk the variant asks for, with
    // short or long string offsets. Both nodes get the id tag; position, width and node count
    // belong to the start alone.
    const auto fill = [&](auto* chunk) {
        if (chunk == nullptr)
            return false;
        chunk->SetNumberOfOctaves(start ? 1 : 0);
        chunk->SetAboveOrBelow(kind);
        chunk->SetType(start ? 1 : 0);
        chunk->SetText(text);
        if (!NiffAddShortTag(m_pForm->AddId(chunk), id))
            return false;
        if (!start)
            return true;
        const SRect& box = NiffBoxOf(record);
        return NiffAddPlacement(*m_pForm, chunk, box.left - pass.nEventX,
                                box.bottom - pass.nYReference) &&
               NiffAddShortTag(m_pForm->AddWidth(chunk), width(box)) &&
               NiffAddShortTag(m_pForm->AddNumberOfNodes(chunk), 2) &&
               NiffAddHiddenTag(*m_pForm, chunk, record);
    };
    return m_Variant.bLongOffsets ? fill(m_pForm->NewOctaveSignLong(nullptr))
                                  : fill(m_pForm->NewOctaveSign(nullptr));
}

// The "pedd" record opens the line and fixes its id and node count; each later part becomes one
// more node. A part record gives its place as a distance from the line's left, so the line's left
// and bottom have to be remembered in m_Pedals until its last part is written.
bool CNiffExport::writePedalLine(const StaffPass& pass, const std::uint8_t* record)
{
    CNiffPianoPedal* chunk = m_pForm->NewPianoPedal(nullptr);
    if (chunk == nullptr)
        return false;
    if (TagOfRecord(record) == ObjTag("pedd")) {
        const PedalLineRecord& line = PedalLineView(record);
        const SRect& box = line.m_Header.m_rcBox;
        const int id = newId();
        // The line itself is one of its records, hence the minus one. With m_wRecords 3, two parts
        // are to come: the first finds 2 remaining, the second finds 1, and the entry is then
        // erased.
        m_Pedals[line.m_wId] = OpenPedal{box.left, box.bottom, int(line.m_wRecords) - 1, id};
        chunk->SetShape(line.m_bStyle == kPedalStyleBracket     ? kPedalLineBracket
                        : line.m_bStyle == kPedalStyleBracketUp ? kPedalLineBracketUp
                                                                : 0);
        return NiffAddShortTag(m_pForm->AddId(chunk), id) &&
               NiffAddShortTag(m_pForm->AddNumberOfNodes(chunk), line.m_wRecords) &&
               NiffAddPlacement(*m_pForm, chunk, box.left - pass.nEventX,
                                box.bottom - pass.nYReference) &&
               NiffAddShortTag(m_pForm->AddWidth(chunk), width(box)) &&
               NiffAddShortTag(m_pForm->AddHeight(chunk), height(box)) &&
               NiffAddHiddenTag(*m_pForm, chunk, record);
    }
    const PedalPartRecord& part = PedalPartView(record);
    // A copy, because the map entry may be erased below while its left, bottom and id are still
    // needed for the tags. The values set here serve a part whose group has no open line.
    OpenPedal open{0, 0, 0, -1};
    const auto found = m_Pedals.find(part.m_wId);
    if (found != m_Pedals.end())
        open = found->second;
    int shape = 0;
    // The count is read before this part is taken off it, so 1 means that this is the last part.
    // In the other bracket style every part has the same shape.
    if (part.m_bStyle == kPedalStyleBracket)
        shape = open.nRemaining == 1 ? kPedalPartLastBracket : kPedalPartBracket;
    else if (part.m_bStyle == kPedalStyleBracketUp)
        shape = kPedalPartBracketUp;
    chunk->SetShape(shape);
    if (found != m_Pedals.end() && --found->second.nRemaining <= 0)
        m_Pedals.erase(found);
    return NiffAddShortTag(m_pForm->AddId(chunk), open.nId) &&
           NiffAddPlacement(*m_pForm, chunk, part.m_nDx + open.nLeft - pass.nEventX,
                            open.nBottom - pass.nYReference);
}

// Finds the next stem that has heads, passing over rests. The search starts after "from" and does
// not stop at a "vrte", so it can reach into later chords. When there is none it returns
// records.size(), which callers must test before indexing.
std::size_t CNiffExport::nextStemWithNotes(const StaffPass& pass, std::size_t from) const
{
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    for (std::size_t i = from + 1; i < records.size(); ++i)
        if (TagOfRecord(records[i]) == ObjTag("stem") && StemNoteCount(StemView(records[i])) > 0)
            return i;
    return records.size();
}

// Decides whether a trill sign or the end of a trill line is written at the current chord or waits
// in pass.aPendingTrills for the next one. The nearer stem with notes wins, measured from the
// box's left for a sign and from its right for an end.
bool CNiffExport::writeTrill(StaffPass& pass, const std::uint8_t* record)
{
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    const std::size_t next = nextStemWithNotes(pass, pass.nAt);
    const bool hasNext = next < records.size();
    const int nextLeft = hasNext ? NiffBoxOf(records[next]).left : 0;
    const bool remembered = pass.pNoteStem != nullptr;
    const int stemLeft = remembered ? NiffBoxOf(pass.pNoteStem).left : 0;
    const SRect& box = NiffBoxOf(record);
    if (TagOfRecord(record) == ObjTag("tril")) {
        // Without a note on either side there is nothing to hang the trill on, so it is left out
        // and the export goes on.
        if (!remembered && !hasNext)
            return true;
        // With stems at 100 and 200, a sign at 160 is 40 from the next and 60 from the last, so it
        // waits. At 150 the distances are equal and it is written now.
        if (hasNext && (!remembered || nextLeft - box.left < box.left - stemLeft)) {
            pass.aPendingTrills.push_back(record);
            return true;
        }
        return writeTrillElement(pass, record, pass.nAt);
    }
    // An id is stored only for a trill written as a line. The end of a trill that became a plain
    // sign finds none and writes nothing.
    if (m_TrillIds.find(LineView(record).m_wId) == m_TrillIds.end())
        return true;
    // An end nearer the next note than the last waits for it; so does one
    // met before any note of the stave, as a start would.
    if (hasNext && (!remembered || nextLeft - box.right < box.right - stemLeft)) {
        pass.aPendingTrills.push_back(record);
        return true;
    }
    return writeTrillElement(pass, record, pass.nAt);
}

bool CNiffExport::writeTrillElement(const StaffPass& pass, const std::uint8_t* record,
                                    std::size_t from)
{
    const LineRecord& line = LineView(record);
    CNiffOrnament* chunk = m_pForm->NewOrnament(nullptr);
    if (chunk == nullptr)
        return false;
    if (TagOfRecord(record) == ObjTag("tri-")) {
        chunk->SetShape(kOrnmTrillLine);
        const int id = findId(m_TrillIds, line.m_wId);
        m_TrillIds.erase(line.m_wId);
        return NiffAddShortTag(m_pForm->AddId(chunk), id);
    }
    // A trill reaching past the first note after the next chord is a line.
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    const SRect& box = line.m_Header.m_rcBox;
    bool reaches = false;
    // Only the first "vrte" after "from" is looked at, and then the first stem with notes behind
    // it. If that stem's left is 450 and the box ends at 500, the trill is a line with an id and a
    // second node to come; without such a stem it stays a plain sign.
    for (std::size_t i = from + 1; i < records.size(); ++i) {
        if (TagOfRecord(records[i]) != ObjTag("vrte"))
            continue;
        const std::size_t stem = nextStemWithNotes(pass, i);
        reaches = stem < records.size() && NiffBoxOf(records[stem]).left < box.right;
        break;
    }
    chunk->SetShape(reaches ? kOrnmTrillLine : kOrnmTrill);
    if (reaches) {
        const int id = newId();
        m_TrillIds[line.m_wId] = id;
        if (!NiffAddShortTag(m_pForm->AddWidth(chunk), box.right - box.left) ||
            !NiffAddShortTag(m_pForm->AddNumberOfNodes(chunk), 2) ||
            !NiffAddShortTag(m_pForm->AddId(chunk), id))
            return false;
    }
    // Vertical coordinates grow downwards. A trill whose bottom lies lower than the stem's gets
    // placement 2 (below), any other 1 (above): a stem bottom of 120 and a trill bottom of 80 give
    // 1.
    const int stemBottom = pass.pNoteStem != nullptr ? NiffBoxOf(pass.pNoteStem).bottom : 0;
    if (!NiffAddHiddenTag(*m_pForm, chunk, record) ||
        !NiffAddLogicalPlacement(*m_pForm, chunk, 0, stemBottom < box.bottom ? 2 : 1, 0))
        return false;
    // A value byte of 1 ends the work here, without an accidental chunk.
    if (line.m_bValue == 1)
        return true;
    CNiffAccidental* accidental = m_pForm->NewAccidental(nullptr);
    if (accidental == nullptr)
        return false;
    accidental->SetShape(trillAccidentalShape(line.m_bValue));
    // The override names the ornament as what the accidental hangs from, so it has to be written
    // after the "ornm" chunk.
    return m_pForm->AddSmallSize(accidental) != nullptr &&
           NiffAddAnchorOverride(*m_pForm, accidental, NiffFourCC("ornm")) &&
           NiffAddLogicalPlacement(*m_pForm, accidental, 0, 1, 0);
}

bool CNiffExport::writePendingTrills(StaffPass& pass)
{
    std::vector<const std::uint8_t*> waiting;
    // The list is emptied before anything is written, so no trill is written twice. The look ahead
    // for each starts at pass.nAt as it stands now, not where the record was met.
    waiting.swap(pass.aPendingTrills);
    for (const std::uint8_t* record : waiting)
        if (!writeTrillElement(pass, record, pass.nAt))
            return false;
    return true;
}
