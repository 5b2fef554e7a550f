/*
 * Compares each stem with the one before it in the same chord. When the two point different ways
 * and their boxes share some height, their heads are compared in pairs, and a sign found only on
 * the second of two equal positions is moved to the first. Bytes are changed in place, so offsets
 * stay valid throughout.
 */
#include "score_passes/unison_accidental_pass.h"

#include "store/records/record_view.h"
#include "vovdoc/score_object.h"

namespace
{

// The accidental byte's two low bits belong to the head, not to its sign.
constexpr std::uint8_t kHeadBits = 0x03;

} // namespace

std::vector<int> CUnisonAccidentalPass::headsOf(int stem)
{
    std::vector<int> heads;
    const int last = LastOffset();
    // A stem's heads follow it up to the next stem, chord or grace note. The size test stops the
    // loop at a record of size 0, which would otherwise never advance.
    for (int at = stem + RecordSizeOf(At(stem)); at < last && RecordSizeOf(At(at)) > 0;
         at += RecordSizeOf(At(at))) {
        const std::uint8_t* record = At(at);
        if (HasTag(record, "stem") || HasTag(record, "vrte") || HasTag(record, "grcn"))
            break;
        if (HasTag(record, "not~"))
            heads.push_back(at);
    }
    return heads;
}

void CUnisonAccidentalPass::moveAccidentals(int prevStem, int stem)
{
    const std::vector<int> second = headsOf(stem);
    for (const int a : headsOf(prevStem))
        for (const int b : second) {
            NoteRecord& first = NoteView(At(a));
            NoteRecord& other = NoteView(At(b));
            const int firstSign = first.m_bAccidental & ~kHeadBits;
            const int otherSign = other.m_bAccidental & ~kHeadBits;
            // Goes on only when the first head has no sign and the second has one; a sign already
            // on the first is never overwritten.
            if (first.m_bPosition != other.m_bPosition || firstSign == otherSign || firstSign != 0)
                continue;
            // With 0x01 on the first head and 0x0A on the second, the first becomes 0x09 and the
            // second 0x02: the sign 0x08 moves, the head bits stay.
            first.m_bAccidental = static_cast<std::uint8_t>(otherSign | (first.m_bAccidental & kHeadBits));
            first.m_wKept = other.m_wKept;
            other.m_bAccidental &= kHeadBits;
            other.m_wKept = 0;
        }
}

int CUnisonAccidentalPass::Process()
{
    ForgetPrevious();
    for (int stem = m_Scan.FindNext(0, "stem"); stem >= 0; stem = m_Scan.FindNext(stem, "stem")) {
        if (m_nPrevStem >= 0 && m_nPrevChord == m_Scan.m_nChord) {
            const StemRecord& a = StemView(At(m_nPrevStem));
            const StemRecord& b = StemView(At(stem));
            // Taking over the first stem's sides makes the test one of height alone.
            SRect moved = b.m_Header.m_rcBox;
            moved.left = a.m_Header.m_rcBox.left;
            moved.right = a.m_Header.m_rcBox.right;
            if ((a.m_bShape & kStemDirectionBits) != (b.m_bShape & kStemDirectionBits) &&
                BoxesMeet(a.m_Header.m_rcBox, moved))
                moveAccidentals(m_nPrevStem, stem);
        }
        KeepPrevious();
    }
    return 1;
}
