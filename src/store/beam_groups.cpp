/*
 * Keeps the beam records of one stave consistent: a group is a "beam" after its first stem and a
 * "bea~" with the same id after each later one. New stems are joined to a neighbour's group or
 * given a group of one, and groups are cut at barlines or joined across them again. Such edits set
 * the head's stem count and the ids first; RenumberBeamGroup then derives part numbers, barline
 * marks and box edges from them. Records are addressed by offset, because replacing one moves the
 * bytes behind it, and a CursorKeeper puts the cursor back at the end.
 */
#include "beam_groups.h"

#include "backward_steps.h"
#include "chord_group.h"
#include "native_bytes.h"
#include "note_values.h"
#include "object_ids.h"
#include "object_stream.h"
#include "records/chord_records.h"
#include "records/span_records.h"
#include "score_access.h"
#include "score_cursor.h"
#include "stave_block.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kBeamSize = 24;
constexpr int kBeamPartSize = 12;
// The beam byte of a group made here.
constexpr std::uint8_t kNewGroupBeamByte = 2;
// How far a group of one reaches past its stem.
constexpr int kLoneBeamReach = 10;

// The cursor's selection and iteration, put back when the scope ends.
class CursorKeeper
{
public:
    CursorKeeper(ScoreContext* context, int cursor) : m_pContext(context), m_nCursor(cursor)
    {
        SaveCursor(context, cursor, m_Mark);
    }
    ~CursorKeeper() { RestoreCursor(m_pContext, m_nCursor, m_Mark); }

    // The stave's records after `at` moved by `delta` bytes: the saved
    // offsets past it follow, so the cursor comes back to the same records.
    void Shift(int at, int delta)
    {
        for (std::int16_t* offset : {&m_Mark.m_nPrevChord, &m_Mark.m_nChord, &m_Mark.m_nStem,
                                     &m_Mark.m_nNote, &m_Mark.m_nPrevObject, &m_Mark.m_nObject,
                                     &m_Mark.m_nCurrent})
            if (*offset > at)
                *offset = static_cast<std::int16_t>(*offset + delta);
    }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    ScoreContext* m_pContext;
    int m_nCursor;
    CursorMark m_Mark{};
};

// The selected stave's records, reached by offset.
struct Records {
    ScoreContext* context;
    int cursor;

    // Eight bytes must lie inside the used part before RecordSizeOf reads the record, and then the
    // whole record must fit too. The pointer holds only until records are added or removed, so
    // keep the offset across such a change and fetch again.
    std::uint8_t* at(int offset) const
    {
        const StaveHeader* header = GetStaveHeader(context, cursor);
        if (header == nullptr || offset < 0 || offset + 8 > header->m_nUsed)
            return nullptr;
        std::uint8_t* record = GetObjectStream(context, cursor) + offset;
        return offset + RecordSizeOf(record) <= header->m_nUsed ? record : nullptr;
    }
    bool is(int offset, const char* tag) const { return HasTag(at(offset), tag); }
    // A stave must be selected, since the header is read directly. The loops here stop before this
    // offset and so do not visit the last object.
    int last() const { return GetStaveHeader(context, cursor)->m_nLastObject; }
    StemRecord* stem(int offset) const
    {
        return is(offset, "stem") ? reinterpret_cast<StemRecord*>(at(offset)) : nullptr;
    }
    BeamRecord* beam(int offset) const
    {
        return is(offset, "beam") ? reinterpret_cast<BeamRecord*>(at(offset)) : nullptr;
    }
    BeamPartRecord* part(int offset) const
    {
        return is(offset, "bea~") ? reinterpret_cast<BeamPartRecord*>(at(offset)) : nullptr;
    }
    // The record after the one at `offset`, by its size byte.
    int next(int offset) const { return offset + std::max<int>(at(offset)[4], 1); }

    // The stems of the chord at `chord`, in order.
    std::vector<int> stemsOf(int chord) const
    {
        std::vector<int> stems;
        const std::uint8_t* record = at(chord);
        if (record == nullptr || !IsChordRecord(record))
            return stems;
        const int available = last() - chord;
        int offset = chord + ChordStemsStart(record, available);
        while (offset < last() && is(offset, "stem")) {
            stems.push_back(offset);
            const int size = StemGroupSize(at(offset), last() - offset);
            if (size <= 0)
                break;
            offset += size;
        }
        return stems;
    }

    // The "beam" that heads the group of the stem: the first "beam" among
    // its attachments, or the start of the first "bea~" (same id, earlier);
    // -1 when none.
    int groupHead(int stemOffset) const
    {
        for (int offset = next(stemOffset); offset < last() && !is(offset, "stem");
             offset = next(offset)) {
            if (is(offset, "beam"))
                return offset;
            if (const BeamPartRecord* continuation = part(offset)) {
                for (int start = 0; start < offset; start = next(start))
                    if (const BeamRecord* head = beam(start);
                        head != nullptr && head->m_nId == continuation->m_nId)
                        return start;
                return -1;
            }
        }
        return -1;
    }

    // Voices of the chord's other stems whose beam counts in `mask` are set.
    std::vector<int> busyVoices(int chord, int stemOffset, int mask) const
    {
        std::vector<int> voices;
        // Only the low six bits of the voice byte are compared, here and in ChooseBeamPartner, so
        // 0x43 counts as voice 3.
        for (const int other : stemsOf(chord))
            if (other != stemOffset && (stem(other)->m_bBeams & mask) != 0)
                voices.push_back(stem(other)->m_bVoice & 0x3F);
        return voices;
    }

    // The box of a group of one for the stem, reaching `reach` past it.
    SRect loneBox(int stemOffset, int leftReach, int rightReach) const
    {
        const StemRecord* record = stem(stemOffset);
        SRect box = record->m_Header.m_rcBox;
        box.left = static_cast<std::int16_t>(box.left - leftReach);
        box.right = static_cast<std::int16_t>(box.right + rightReach);
        // A stem up keeps the top quarter of the height, any other stem the bottom quarter. With
        // top 100 and bottom 140, the first gets bottom 110 and the second gets top 130.
        if ((record->m_bShape & kStemUp) != 0)
            box.bottom = static_cast<std::int16_t>(box.top + (box.bottom - box.top) / 4);
        else
            box.top = static_cast<std::int16_t>(box.bottom - (box.bottom - box.top) / 4);
        return box;
    }
};

// Replaces the record of `size` bytes at the offset by a fresh record of the
// type; false when the stave cannot hold it (the record is then gone).
bool replaceRecord(ScoreContext* context, int cursor, CursorKeeper& keep, int offset, int size,
                   int type)
{
    if (GoToObject(context, cursor, offset) != offset ||
        DeleteObjectSpace(context, cursor, size) == nullptr)
        return false;
    keep.Shift(offset, -size);
    GoToObject(context, cursor, offset);
    if (NewObject(context, cursor, g_VovObjTypes[type].m_bSize, type) == nullptr)
        return false;
    keep.Shift(offset, g_VovObjTypes[type].m_bSize);
    return true;
}

// Fills an existing "beam" record as a group with a single member. The fresh id keeps it apart
// from others: after a cut, the "bea~" records with the old id stay with the earlier group.
void makeLoneGroup(const Records& r, int beamOffset, int stemOffset, int leftReach,
                   int rightReach)
{
    BeamRecord* beam = r.beam(beamOffset);
    beam->m_Header.m_rcBox = r.loneBox(stemOffset, leftReach, rightReach);
    beam->m_bStems = 1;
    beam->m_bLines = kNewGroupBeamByte;
    beam->m_nId = static_cast<std::int16_t>(NewObjectId());
}

bool voiceExcluded(int voice, const int* excluded, int count)
{
    return excluded != nullptr && std::find(excluded, excluded + count, voice) != excluded + count;
}

} // namespace

// Walks forward from the head and takes each "bea~" with its id as the next member, owned by the
// last stem passed. The head's m_bStems bounds the walk, so callers must set that count before the
// call. No record changes size here, so offsets held by callers stay valid.
bool RenumberBeamGroup(ScoreContext* context, int cursor, int beamOffset)
{
    const Records r{context, cursor};
    if (r.beam(beamOffset) == nullptr)
        return false;
    CursorKeeper keep(context, cursor);
    // The stem the beam follows: back to the nearest stem before a chord.
    int q = -1;
    GoToObject(context, cursor, beamOffset);
    for (std::uint8_t* record = PrevObject(context, cursor); record != nullptr;
         record = PrevObject(context, cursor)) {
        if (HasTag(record, "vrte") || HasTag(record, "sbeg"))
            break;
        if (HasTag(record, "stem")) {
            q = GetObjectOffset(context, cursor);
            break;
        }
    }
    BeamRecord* beam = r.beam(beamOffset);
    if (q >= 0)
        beam->m_Header.m_rcBox.left = r.stem(q)->m_Header.m_rcBox.left;
    const int count = beam->m_bStems;
    int index = 1;
    int lastStem = -1;
    bool barline = false;
    for (int offset = r.next(beamOffset); offset < r.last() && index < count;
         offset = r.next(offset)) {
        if (r.is(offset, "stem")) {
            lastStem = offset;
            continue;
        }
        if (r.is(offset, "barl")) {
            barline = true;
            continue;
        }
        BeamPartRecord* continuation = r.part(offset);
        if (continuation == nullptr || continuation->m_nId != beam->m_nId || lastStem < 0)
            continue;
        continuation->m_bStems = static_cast<std::uint8_t>(count);
        continuation->m_bPart = static_cast<std::uint8_t>(index);
        StemRecord* current = r.stem(lastStem);
        StemRecord* previous = q >= 0 ? r.stem(q) : nullptr;
        // The low nibble of the earlier stem and the high nibble of the later one describe the
        // same gap, so both are set or cleared together. The other nibbles belong to the
        // neighbouring gaps and are kept: on the earlier stem 0xF0 becomes 0xFF with a barline
        // between, and 0xFF becomes 0xF0 without one.
        if (barline) {
            if (previous != nullptr)
                previous->m_bBeamAcrossBarline |= 0x0F;
            current->m_bBeamAcrossBarline |= 0xF0;
        } else {
            if (previous != nullptr)
                previous->m_bBeamAcrossBarline &= 0xF0;
            current->m_bBeamAcrossBarline &= 0x0F;
        }
        beam->m_Header.m_rcBox.right = current->m_Header.m_rcBox.right;
        // The last member leaves the loop here, before its lines are mirrored, because the group
        // has no stem to its right. cutGroup depends on this: the nibble it clears on the last
        // stem before the barline stays empty.
        if (++index >= count)
            break;
        // An inner stem beams as far toward each side as toward the other.
        if ((current->m_bBeams & 0x0F) == 0)
            current->m_bBeams = static_cast<std::uint8_t>(current->m_bBeams | current->m_bBeams >> 4);
        // For example, 0x20 becomes 0x22 by the step above and 0x01 becomes 0x11 by this one; a
        // byte of 0 stays 0.
        if ((current->m_bBeams & 0xF0) == 0)
            current->m_bBeams = static_cast<std::uint8_t>(current->m_bBeams | current->m_bBeams << 4);
        q = lastStem;
        barline = false;
    }
    return true;
}

// A candidate needs beam lines, a voice that is not excluded and the same single direction as the
// new stem; among those, the one with the smallest distance is taken. The result is -1 when none
// qualifies, and the callers then go on to the next chord.
int ChooseBeamPartner(ScoreContext* context, int cursor, int chord, const int* excludedVoices,
                      int excludedCount, int newStem)
{
    const Records r{context, cursor};
    const StemRecord* stem = r.stem(newStem);
    if (stem == nullptr)
        return -1;
    const int direction = stem->m_bShape & (kStemUp | kStemDown);
    int best = -1;
    int bestDistance = 0;
    for (const int candidate : r.stemsOf(chord)) {
        const StemRecord* record = r.stem(candidate);
        if (voiceExcluded(record->m_bVoice & 0x3F, excludedVoices, excludedCount) ||
            record->m_bBeams == 0)
            continue;
        const int candidateDirection = record->m_bShape & (kStemUp | kStemDown);
        if ((direction != kStemUp && direction != kStemDown) || candidateDirection != direction)
            continue;
        const SRect& box = record->m_Header.m_rcBox;
        const int headEnd = direction == kStemUp ? box.bottom : box.top;
        const int distance = std::abs(stem->m_Header.m_rcBox.bottom - headEnd);
        // The strict comparison keeps the earlier stem on a tie: for distances 12, 5 and 5 the
        // second candidate wins.
        if (best < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Puts a stem that already has its own "beam" record into a group with a later stem. The search
// passes over chords without a fitting stem until the stave ends or, when asked, a barline comes.
bool ExtendBeamForward(ScoreContext* context, int cursor, int beamOffset, int stemOffset,
                       bool stopAtBarline)
{
    const Records r{context, cursor};
    const int chord = FindChordOfStem(context, cursor, stemOffset);
    if (r.beam(beamOffset) == nullptr || r.stem(stemOffset) == nullptr || chord < 0)
        return false;
    CursorKeeper keep(context, cursor);
    // A voice in which another stem of this chord already has lines toward the next chord is
    // taken, so the new stem must not be joined to it.
    const std::vector<int> excluded = r.busyVoices(chord, stemOffset, 0x0F);
    int partner = -1;
    GoToObject(context, cursor, chord);
    for (std::uint8_t* record = NextChord(context, cursor); record != nullptr && partner < 0;
         record = NextChord(context, cursor)) {
        if (stopAtBarline && HasTag(record, "barl"))
            break;
        if (HasTag(record, "vrte"))
            partner = ChooseBeamPartner(context, cursor, GetObjectOffset(context, cursor),
                                        excluded.data(), static_cast<int>(excluded.size()),
                                        stemOffset);
    }
    if (partner < 0) {
        makeLoneGroup(r, beamOffset, stemOffset, 0, kLoneBeamReach);
        return true;
    }
    r.stem(stemOffset)->m_bVoice = r.stem(partner)->m_bVoice;
    const int head = r.groupHead(partner);
    // The partner has beam lines but no group record, so there is no group to enter. The stem
    // keeps the partner's voice, and the beam record stays as it was.
    if (head < 0)
        return true;
    const std::int16_t id = r.beam(head)->m_nId;
    if (head < beamOffset) {
        // The partner continues a group that started before the new stem.
        r.beam(head)->m_bStems = static_cast<std::uint8_t>(r.beam(head)->m_bStems + 1);
        if (!replaceRecord(context, cursor, keep, beamOffset, kBeamSize, OT_BEAM_PART))
            return false;
        r.part(beamOffset)->m_nId = id;
        return RenumberBeamGroup(context, cursor, head);
    }
    // The new stem becomes the group's head.
    BeamRecord* beam = r.beam(beamOffset);
    // With a group of two to the right, the new head counts 3. It takes over the id as well, so
    // the other continuations still match. The old head then turns into a "bea~"; it lies behind
    // beamOffset, so that offset does not move.
    beam->m_bStems = static_cast<std::uint8_t>(r.beam(head)->m_bStems + 1);
    beam->m_bLines = r.beam(head)->m_bLines;
    beam->m_nId = id;
    if (!replaceRecord(context, cursor, keep, head, kBeamSize, OT_BEAM_PART))
        return false;
    r.part(head)->m_nId = id;
    return RenumberBeamGroup(context, cursor, beamOffset);
}

// The mirror of ExtendBeamForward, for a stem that starts out with a "bea~" record and searches
// the earlier chords. Joining needs no replacement, since the record already has the right type;
// only a stem without a partner has it turned into a "beam".
bool ExtendBeamBackward(ScoreContext* context, int cursor, int partOffset, int stemOffset,
                        bool stopAtBarline)
{
    const Records r{context, cursor};
    const int chord = FindChordOfStem(context, cursor, stemOffset);
    if (r.part(partOffset) == nullptr || r.stem(stemOffset) == nullptr || chord < 0)
        return false;
    CursorKeeper keep(context, cursor);
    const std::vector<int> excluded = r.busyVoices(chord, stemOffset, 0xF0);
    int partner = -1;
    GoToObject(context, cursor, chord);
    for (std::uint8_t* record = PrevChord(context, cursor); record != nullptr && partner < 0;
         record = PrevChord(context, cursor)) {
        if (stopAtBarline && HasTag(record, "barl"))
            break;
        if (HasTag(record, "vrte"))
            partner = ChooseBeamPartner(context, cursor, GetObjectOffset(context, cursor),
                                        excluded.data(), static_cast<int>(excluded.size()),
                                        stemOffset);
    }
    if (partner < 0) {
        // This mark allows a later join: findGroupJoin accepts a group after a barline only when
        // the high nibble of its first stem is set.
        r.stem(stemOffset)->m_bBeamAcrossBarline = 0xF0;
        if (!replaceRecord(context, cursor, keep, partOffset, kBeamPartSize, OT_BEAM))
            return false;
        makeLoneGroup(r, partOffset, stemOffset, kLoneBeamReach, 0);
        return true;
    }
    r.stem(stemOffset)->m_bVoice = r.stem(partner)->m_bVoice;
    const int head = r.groupHead(partner);
    if (head < 0)
        return true;
    BeamRecord* beam = r.beam(head);
    beam->m_bStems = static_cast<std::uint8_t>(beam->m_bStems + 1);
    r.part(partOffset)->m_nId = beam->m_nId;
    return RenumberBeamGroup(context, cursor, head);
}

namespace
{

// Byte 31 of a stem: its beam goes on past the next barline (low nibble) or
// comes from before the previous one (high nibble).
constexpr std::uint8_t kContinuesOverBarline = 0x0F;
constexpr std::uint8_t kContinuedFromBarline = 0xF0;
// Byte 20 of a stem: beam lines toward the previous stem (high nibble) and
// toward the next one (low nibble).
constexpr std::uint8_t kLinesLeft = 0xF0;
constexpr std::uint8_t kLinesRight = 0x0F;

// A group with members on both sides of a barline: its head, the first
// member after the barline (its "bea~") and the stems either side.
struct GroupCut {
    int nHead = -1;
    int nPart = -1;
    int nStemBefore = -1;
    int nStemAfter = -1;
};

// Scans the stave from the start and remembers for each "beam" the stem of its latest member and
// whether a barline has come since the head. The first "bea~" found beyond such a barline is where
// to cut; nHead stays -1 when there is none.
GroupCut findGroupCut(const Records& r)
{
    struct Open {
        int nHead;
        int nLastStem;
        bool bCrossed;
    };
    std::vector<std::pair<std::int16_t, Open>> open;
    int stem = -1;
    for (int offset = 0; offset < r.last(); offset = r.next(offset)) {
        if (r.is(offset, "stem")) {
            stem = offset;
        } else if (r.is(offset, "barl")) {
            for (auto& group : open)
                group.second.bCrossed = true;
        } else if (const BeamRecord* head = r.beam(offset)) {
            open.push_back({head->m_nId, {offset, stem, false}});
        } else if (const BeamPartRecord* part = r.part(offset)) {
            for (auto& [id, group] : open) {
                if (id != part->m_nId)
                    continue;
                if (group.bCrossed && group.nLastStem >= 0 && stem >= 0)
                    return {group.nHead, offset, group.nLastStem, stem};
                group.nLastStem = stem;
            }
        }
    }
    return {};
}

// Gives the later "bea~" records of one group the id of another.
void renameParts(const Records& r, int from, std::int16_t oldId, std::int16_t newId)
{
    for (int offset = from; offset < r.last(); offset = r.next(offset))
        if (BeamPartRecord* part = r.part(offset); part != nullptr && part->m_nId == oldId)
            part->m_nId = newId;
}

int countParts(const Records& r, int from, std::int16_t id)
{
    int count = 0;
    for (int offset = from; offset < r.last(); offset = r.next(offset))
        if (const BeamPartRecord* part = r.part(offset); part != nullptr && part->m_nId == id)
            ++count;
    return count;
}

// Turns the first member after the barline into the head of a new group. The earlier head and both
// stems lie before the replaced record, so their offsets stay valid when the bytes behind it move.
bool cutGroup(ScoreContext* context, int cursor, CursorKeeper& keep, const GroupCut& cut)
{
    const Records r{context, cursor};
    const std::int16_t oldId = r.beam(cut.nHead)->m_nId;
    if (!replaceRecord(context, cursor, keep, cut.nPart, kBeamPartSize, OT_BEAM))
        return false;
    makeLoneGroup(r, cut.nPart, cut.nStemAfter, 0, kLoneBeamReach);
    BeamRecord* later = r.beam(cut.nPart);
    // The renaming has to come before both counts, which go by id. A group of five with two
    // members before the barline ends up with 1 + 2 = 3 for the later head and 1 + 1 = 2 for the
    // earlier one.
    renameParts(r, r.next(cut.nPart), oldId, later->m_nId);
    later->m_bStems = static_cast<std::uint8_t>(1 + countParts(r, r.next(cut.nPart), later->m_nId));
    r.beam(cut.nHead)->m_bStems =
        static_cast<std::uint8_t>(1 + countParts(r, r.next(cut.nHead), oldId));
    StemRecord* before = r.stem(cut.nStemBefore);
    StemRecord* after = r.stem(cut.nStemAfter);
    before->m_bBeamAcrossBarline |= kContinuesOverBarline;
    // Lines toward the other side of the cut go: 0x22 becomes 0x20 before the barline and 0x02
    // after it. The barline marks set beside this keep the connection on record for findGroupJoin.
    before->m_bBeams &= kLinesLeft;
    after->m_bBeamAcrossBarline |= kContinuedFromBarline;
    after->m_bBeams &= kLinesRight;
    return RenumberBeamGroup(context, cursor, cut.nHead) &&
           RenumberBeamGroup(context, cursor, cut.nPart);
}

// A group cut at a barline that may join the one before it again.
struct GroupJoin {
    int nEarlierHead = -1;
    int nEarlierStem = -1;
    int nLaterHead = -1;
    int nLaterStem = -1;
};

// Looks for the reverse of a cut. A stem marked as going on past the barline leaves its group
// waiting under its voice; a "beam" in that voice after the barline, on a stem marked as
// continued, completes the pair.
GroupJoin findGroupJoin(const Records& r)
{
    struct Waiting {
        int nHead;
        int nStem;
        bool bCrossed;
    };
    std::vector<std::pair<int, Waiting>> waiting; // by voice
    std::vector<std::pair<std::int16_t, int>> heads;
    auto waitingOf = [&](int voice) {
        return std::find_if(waiting.begin(), waiting.end(),
                            [voice](const auto& entry) { return entry.first == voice; });
    };
    int stem = -1;
    for (int offset = 0; offset < r.last(); offset = r.next(offset)) {
        if (r.is(offset, "stem")) {
            stem = offset;
            continue;
        }
        if (r.is(offset, "barl")) {
            // A group waits across one barline only.
            std::erase_if(waiting, [](const auto& entry) { return entry.second.bCrossed; });
            // This must follow the removal. The other way round, groups that had just met their
            // first barline would be dropped at once.
            for (auto& entry : waiting)
                entry.second.bCrossed = true;
            continue;
        }
        const BeamRecord* head = r.beam(offset);
        const BeamPartRecord* part = r.part(offset);
        if ((head == nullptr && part == nullptr) || stem < 0)
            continue;
        const StemRecord* owner = r.stem(stem);
        const int voice = owner->m_bVoice & 0x3F;
        const auto earlier = waitingOf(voice);
        if (head != nullptr && earlier != waiting.end() && earlier->second.bCrossed &&
            (owner->m_bBeamAcrossBarline & kContinuedFromBarline) != 0)
            return {earlier->second.nHead, earlier->second.nStem, offset, stem};
        if (head != nullptr)
            heads.emplace_back(head->m_nId, offset);
        const std::int16_t id = head != nullptr ? head->m_nId : part->m_nId;
        const auto start = std::find_if(heads.begin(), heads.end(),
                                        [id](const auto& entry) { return entry.first == id; });
        // The next beamed stem in the voice ends the wait, whether or not it carries a mark, so a
        // group further on cannot be joined over it.
        if (earlier != waiting.end())
            waiting.erase(earlier);
        if (start != heads.end() && (owner->m_bBeamAcrossBarline & kContinuesOverBarline) != 0)
            waiting.push_back({voice, {start->second, stem, false}});
    }
    return {};
}

bool joinGroups(ScoreContext* context, int cursor, CursorKeeper& keep, const GroupJoin& join)
{
    const Records r{context, cursor};
    // Both ids are needed once the later head is gone: its own to find its continuations, the
    // earlier one to rename them.
    const std::int16_t earlierId = r.beam(join.nEarlierHead)->m_nId;
    const std::int16_t laterId = r.beam(join.nLaterHead)->m_nId;
    r.beam(join.nEarlierHead)->m_bStems = static_cast<std::uint8_t>(
        r.beam(join.nEarlierHead)->m_bStems + r.beam(join.nLaterHead)->m_bStems);
    if (!replaceRecord(context, cursor, keep, join.nLaterHead, kBeamSize, OT_BEAM_PART))
        return false;
    r.part(join.nLaterHead)->m_nId = earlierId;
    renameParts(r, r.next(join.nLaterHead), laterId, earlierId);
    // The lines the cut took away: each stem beams toward the other with
    // the lines of its own value.
    StemRecord* before = r.stem(join.nEarlierStem);
    StemRecord* after = r.stem(join.nLaterStem);
    // With values of two lines, 0x20 before the barline and 0x02 after it both become 0x22. This
    // has to precede RenumberBeamGroup, which would otherwise fill an inner stem's empty nibble
    // from its other side.
    before->m_bBeams = static_cast<std::uint8_t>((before->m_bBeams & kLinesLeft) |
                                                 NoteValueBeams(before->m_bValue));
    after->m_bBeams = static_cast<std::uint8_t>((after->m_bBeams & kLinesRight) |
                                                NoteValueBeams(after->m_bValue) << 4);
    return RenumberBeamGroup(context, cursor, join.nEarlierHead);
}

} // namespace

// Cuts until no group is found across a barline or a replacement fails. Each cut turns a "bea~"
// into a "beam", so the loop ends; a group with members in three measures is cut twice. The scan
// starts afresh each time because a cut moves the records behind it.
bool FixStaffBeams(ScoreContext* context, int cursor)
{
    if (GetStaveHeader(context, cursor) == nullptr)
        return false;
    const Records r{context, cursor};
    CursorKeeper keep(context, cursor);
    bool changed = false;
    for (GroupCut cut = findGroupCut(r); cut.nHead >= 0; cut = findGroupCut(r)) {
        if (!cutGroup(context, cursor, keep, cut))
            break;
        changed = true;
    }
    return changed;
}

// Joins the groups that carry the marks of a cut, so a FixStaffBeams run afterwards would part
// them again. Each join uses up one "beam" record, which ends the loop, and several cut groups in
// a row are chained together one pair at a time.
bool MeasureBeamsCrossBarline(ScoreContext* context, int cursor)
{
    if (GetStaveHeader(context, cursor) == nullptr)
        return false;
    const Records r{context, cursor};
    CursorKeeper keep(context, cursor);
    bool changed = false;
    for (GroupJoin join = findGroupJoin(r); join.nLaterHead >= 0; join = findGroupJoin(r)) {
        if (!joinGroups(context, cursor, keep, join))
            break;
        changed = true;
    }
    return changed;
}
