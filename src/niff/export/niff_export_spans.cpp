// Symbols over several stems: beams, ties, slurs and tuplets. Each is one
// id (tag 18) drawn from the exporter's counter at its first record and
// kept under the group id its records share until its last.

#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "store/obj_cursor.h"

namespace
{

// "Tie direction" (tag 44): the curve bends up (2) when its start lies
// above its first control point, else down (1).
int curveDirection(const CurveRecord& curve)
{
    // The comparison is strict, so a start level with its first control point gives 1. Ties and
    // slurs share this rule.
    return curve.m_aPoints[0].y < curve.m_aPoints[1].y ? 2 : 1;
}

// Bit 0 of a curve's value byte: it crosses a system break.
bool crossesSystems(const CurveRecord& curve)
{
    return (curve.m_bValue & 0x01) != 0;
}

// Takes the tag straight from an Add call, so a tag that could not be made ends the caller's &&
// chain with false instead of being written through.
bool addVector(CNiffTagOf<4>* tag, const CurvePoint& to, const CurvePoint& from)
{
    if (tag == nullptr)
        return false;
    // The stored vector is relative: from (10, 4) to (25, -2) it is (15, -6). Swapping the two
    // arguments would mirror the point about its origin.
    tag->SetShorts(to.x - from.x, to.y - from.y);
    return true;
}

} // namespace

// Serves both the opening record and the part records of a beam. Each call adds one chunk for the
// stem in pass.pStem, and chunks of one beam are tied together by the id kept in m_BeamIds.
bool CNiffExport::writeBeam(const StaffPass& pass, const std::uint8_t* record)
{
    // The beam parts of the stem the record follows.
    const int beams = pass.pStem != nullptr ? StemView(pass.pStem).m_bBeams : 0;
    CNiffBeam* beam = m_pForm->NewBeam(nullptr);
    if (beam == nullptr)
        return false;
    // The stem's byte packs two counts: the high four bits are the parts to the left, the low four
    // those to the right. 0x21 gives 2 left and 1 right; without a stem both are 0.
    beam->SetPartsToLeft(beams >> 4);
    beam->SetPartsToRight(beams & 0x0F);
    if (TagOfRecord(record) == ObjTag("beam")) {
        const BeamRecord& start = BeamView(record);
        // A beam on a single stem keeps its chunk with the part counts but gets no id, since no
        // later record has to find it. It also leaves no entry in the map.
        if (start.m_bStems <= 1)
            return true;
        const int id = newId();
        // The group id is cut to 16 bits here and in the part branch, so both sides look up the
        // same key. A new beam that reuses a group id takes over the entry.
        m_BeamIds[std::uint16_t(start.m_nId)] = id;
        return NiffAddShortTag(m_pForm->AddId(beam), id) &&
               NiffAddShortTag(m_pForm->AddNumberOfNodes(beam), start.m_bStems);
    }
    const BeamPartRecord& part = BeamPartView(record);
    const std::uint16_t group = std::uint16_t(part.m_nId);
    const int id = findId(m_BeamIds, group);
    // A part whose group has no id on record is still written, just without an id tag.
    if (id >= 0 && !NiffAddShortTag(m_pForm->AddId(beam), id))
        return false;
    // Parts count from 0, so with 4 stems the entry goes at part 3. Erasing it sooner would leave
    // the remaining parts without the id.
    if (part.m_bPart + 1 == part.m_bStems)
        m_BeamIds.erase(group);
    return true;
}

// A tie inside one system has two nodes, one from each of its records. A tie that crosses a system
// break has four: the opening record writes the start and the end-of-system node, the closing
// record the start-of-system node and the end, all four under one id.
bool CNiffExport::writeTie(const StaffPass& pass, const std::uint8_t* record)
{
    const CurveRecord& tie = CurveView(record);
    // The head the tie starts or ends at: half-way between the stem line
    // and the far edge of the stem's box, on the head's staff line.
    CurvePoint head{0, 0};
    // Without a note and its stem the head stays at (0, 0), and the vectors below then carry the
    // curve's own coordinates.
    if (pass.pNoteStem != nullptr && pass.pNote != nullptr) {
        const SRect& box = NiffBoxOf(pass.pNoteStem);
        const NoteRecord& note = NoteView(pass.pNote);
        // The top bit of the placement byte picks the right edge of the stem's box, a clear bit
        // the left.
        const int side = (note.m_bPlacement & 0x80) != 0 ? box.right : box.left;
        const int height = pass.nHeight;
        head.x = static_cast<std::int16_t>(
            (NiffStemAnchor(pass.pNoteStem, height, pass.bInGraceChord).x + side) / 2);
        // Position 128 lies at the bottom of the staff and each step up is an eighth of its
        // height. With a height of 40, 128 gives 40, 132 gives 20 and 136 gives 0. Multiplying
        // before dividing keeps the fraction of heights that 8 does not divide.
        head.y = static_cast<std::int16_t>(height - (int(note.m_bPosition) - 128) * height / 8);
    }
    const CurvePoint* points = tie.m_aPoints;
    if (TagOfRecord(record) == ObjTag("tieb")) {
        const int id = newId();
        // The id is stored before any chunk is made, for the closing record to find under the same
        // m_wId.
        m_TieIds[tie.m_wId] = id;
        const bool broken = crossesSystems(tie);
        CNiffTie* start = m_pForm->NewTie(nullptr);
        CNiffTagOf<1>* direction = nullptr;
        if (start == nullptr || !addVector(m_pForm->AddAbsolutePlacement(start), points[0], head) ||
            !NiffAddShortTag(m_pForm->AddId(start), id) ||
            !NiffAddShortTag(m_pForm->AddNumberOfNodes(start), broken ? 4 : 2) ||
            (direction = m_pForm->AddTieDirection(start)) == nullptr)
            return false;
        direction->SetByte(0, curveDirection(tie));
        if (!NiffAddHiddenTag(*m_pForm, start, record) ||
            !addVector(m_pForm->AddBezierOutgoing(start), points[1], points[0]))
            return false;
        if (!broken)
            return true;
        // The first half of a broken tie stops at the system's end. Its end node is measured from
        // the head the tie started at, because the other head belongs to a later record.
        CNiffTie* end = m_pForm->NewTie(nullptr);
        return end != nullptr && addVector(m_pForm->AddAbsolutePlacement(end), points[3], head) &&
               NiffAddShortTag(m_pForm->AddId(end), id) &&
               m_pForm->AddMultiNodeEndOfSystem(end) != nullptr &&
               addVector(m_pForm->AddBezierIncoming(end), points[2], points[3]);
    }
    const int id = findId(m_TieIds, tie.m_wId);
    // The id has been copied out above, so the entry can go before the chunks are written, and a
    // later tie may use the same m_wId again.
    m_TieIds.erase(tie.m_wId);
    // The second half of a broken tie opens here, before its end node, so that the four nodes
    // follow each other in reading order. Both vectors use the head the tie ends at.
    if (crossesSystems(tie)) {
        CNiffTie* start = m_pForm->NewTie(nullptr);
        if (start == nullptr || !addVector(m_pForm->AddAbsolutePlacement(start), points[0], head) ||
            !NiffAddShortTag(m_pForm->AddId(start), id) ||
            m_pForm->AddMultiNodeStartOfSystem(start) == nullptr ||
            !addVector(m_pForm->AddBezierOutgoing(start), points[1], points[0]))
            return false;
    }
    CNiffTie* end = m_pForm->NewTie(nullptr);
    return end != nullptr && addVector(m_pForm->AddAbsolutePlacement(end), points[3], head) &&
           NiffAddShortTag(m_pForm->AddId(end), id) &&
           addVector(m_pForm->AddBezierIncoming(end), points[2], points[3]);
}

// Slur records wait in the queue until a stem with notes has been written, because their start is
// measured from that stem's anchor. The queue is emptied in the order it was filled, each slur
// drawing a fresh id.
bool CNiffExport::writePendingSlurs(StaffPass& pass)
{
    const SPoint anchor = NiffStemAnchor(pass.pNoteStem, pass.nHeight, pass.bInGraceChord);
    const CurvePoint stem{static_cast<std::int16_t>(anchor.x), static_cast<std::int16_t>(anchor.y)};
    for (const std::uint8_t* record : pass.aPendingSlurs) {
        const CurveRecord& slur = CurveView(record);
        const int id = newId();
        m_SlurIds[slur.m_wId] = id;
        CNiffSlur* chunk = m_pForm->NewSlur(nullptr);
        CNiffTagOf<1>* direction = nullptr;
        if (chunk == nullptr ||
            !addVector(m_pForm->AddAbsolutePlacement(chunk), slur.m_aPoints[0], stem) ||
            !NiffAddShortTag(m_pForm->AddId(chunk), id) ||
            !NiffAddShortTag(m_pForm->AddNumberOfNodes(chunk), 2) ||
            (direction = m_pForm->AddTieDirection(chunk)) == nullptr)
            return false;
        direction->SetByte(0, curveDirection(slur));
        // The outgoing control point is relative to the slur's start, while the start itself is
        // relative to the stem. The closing node does the same with points 2 and 3.
        if (!addVector(m_pForm->AddBezierOutgoing(chunk), slur.m_aPoints[1], slur.m_aPoints[0]) ||
            !NiffAddHiddenTag(*m_pForm, chunk, record))
            return false;
    }
    pass.aPendingSlurs.clear();
    return true;
}

bool CNiffExport::writeSlurEnd(const StaffPass& pass, const std::uint8_t* record)
{
    // With no stem to measure from, the end node is left out and the export goes on.
    if (pass.pNoteStem == nullptr)
        return true;
    const CurveRecord& slur = CurveView(record);
    const SPoint anchor = NiffStemAnchor(pass.pNoteStem, pass.nHeight, pass.bInGraceChord);
    const CurvePoint stem{static_cast<std::int16_t>(anchor.x), static_cast<std::int16_t>(anchor.y)};
    const int id = findId(m_SlurIds, slur.m_wId);
    m_SlurIds.erase(slur.m_wId);
    CNiffSlur* chunk = m_pForm->NewSlur(nullptr);
    return chunk != nullptr &&
           addVector(m_pForm->AddAbsolutePlacement(chunk), slur.m_aPoints[3], stem) &&
           NiffAddShortTag(m_pForm->AddId(chunk), id) &&
           addVector(m_pForm->AddBezierIncoming(chunk), slur.m_aPoints[2], slur.m_aPoints[3]);
}

// Adds a tuplet chunk for the stem before the record and shortens that stem on the staff clock.
// The opening record carries the ratio, the placement and the number of nodes; part records add no
// more than the shared id.
bool CNiffExport::writeTuplet(const std::uint8_t* record)
{
    CNiffTuplet* chunk = m_pForm->NewTuplet(nullptr);
    if (chunk == nullptr)
        return false;
    int notes = 0;
    int inTimeOf = 0;
    if (TagOfRecord(record) == ObjTag("tupl")) {
        const TupletRecord& tuplet = TupletView(record);
        notes = tuplet.m_abRatio[0];
        inTimeOf = tuplet.m_abRatio[1];
        CNiffTupletTag* description = m_pForm->AddTupletDescription(chunk);
        if (description == nullptr ||
            !description->SetTuplet(std::uint32_t(notes), 1, std::uint32_t(inTimeOf), 1, 0, 0) ||
            !NiffAddLogicalPlacement(*m_pForm, chunk, 0, (tuplet.m_bLevel & 0x80) != 0 ? 2 : 1,
                                     0) ||
            !NiffAddHiddenTag(*m_pForm, chunk, record))
            return false;
        // A tuplet with one member has no part records to link, so it gets neither an id nor a map
        // entry.
        if (tuplet.m_bMembers != 1) {
            const int id = newId();
            m_TupletIds[std::uint16_t(tuplet.m_nId)] = id;
            if (!NiffAddShortTag(m_pForm->AddId(chunk), id) ||
                !NiffAddShortTag(m_pForm->AddNumberOfNodes(chunk), tuplet.m_bMembers))
                return false;
        }
    } else {
        const TupletPartRecord& part = TupletPartView(record);
        notes = part.m_abRatio[0];
        inTimeOf = part.m_abRatio[1];
        const std::uint16_t group = std::uint16_t(part.m_nId);
        if (!NiffAddShortTag(m_pForm->AddId(chunk), findId(m_TupletIds, group)))
            return false;
        if (part.m_bPart + 1 == part.m_bMembers)
            m_TupletIds.erase(group);
    }
    // The stem before the tuplet record lasts d/n of its written value.
    if (notes != 0 && inTimeOf != 0) {
        m_pClock->rLastDuration.MultiplyBy(
            CRational(std::uint32_t(inTimeOf), std::uint32_t(notes)));
        m_pClock->rLastDuration.Reduce();
    }
    return true;
}
