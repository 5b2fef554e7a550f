/*
 * Places a cursor on a stem, walks the notes that follow it in the stave's stream, and changes
 * stem and notes together. A walk lives in two fields, the offset reached and the notes still due;
 * NextNote(0) sets them from the stem and later calls use them up. Hiding and flipping walk with a
 * copy of the cursor, so a walk under way on this one is kept.
 */
#include "stem_cursor.h"

#include "records/chord_records.h"
#include "store/records/record_view.h"
#include "vov_object.h"

CStemCursor::CStemCursor(IScoreHost* score, int cursor, int offset)
    : CObjCursor(score, cursor, offset)
{
    const std::uint8_t* record = GetObject();
    if (record == nullptr || HasTag(record, "stem"))
        return;
    int found = -1;
    for (int at = 0; at < offset;) {
        const std::uint8_t* walked = StreamRecordAt(at);
        if (walked == nullptr)
            break;
        if (HasTag(walked, "stem"))
            found = at;
        at += RecordSizeOf(walked);
    }
    // With no stem before the offset the position becomes -1.
    m_nPos = found;
}

std::uint32_t CStemCursor::GetTag() const
{
    return ObjTag("stem");
}

int CStemCursor::GetSize() const
{
    return sizeof(StemRecord);
}

std::unique_ptr<CObjCursor> CStemCursor::CreateNew() const
{
    return std::make_unique<CStemCursor>();
}

std::uint8_t* CStemCursor::GetStem() const
{
    return GetObjectOf(ObjTag("stem"), sizeof(StemRecord));
}

int CStemCursor::nextNoteAfter(std::uint8_t* stave, int offset)
{
    const std::uint8_t* from = stave != nullptr ? RecordInStave(stave, offset) : nullptr;
    if (from == nullptr)
        return -1;
    // Starting behind the given record lets the same search serve from the stem and from a note.
    // Other records in between are skipped, while the next stem, chord or "send" ends the stem's
    // notes.
    for (int at = offset + RecordSizeOf(from);;) {
        const std::uint8_t* record = RecordInStave(stave, at);
        if (record == nullptr || HasTag(record, "stem") || HasTag(record, "vrte") ||
            HasTag(record, "grcn") || HasTag(record, "send"))
            return -1;
        if (HasTag(record, "not~"))
            return at;
        at += RecordSizeOf(record);
    }
}

int CStemCursor::noteCountOf(const std::uint8_t* stem)
{
    return StemNoteCount(StemView(stem));
}

std::uint8_t* CStemCursor::stemIn(std::uint8_t* stave) const
{
    std::uint8_t* stem = stave != nullptr ? RecordInStave(stave, m_nPos) : nullptr;
    if (stem == nullptr || TagOfRecord(stem) != ObjTag("stem") ||
        RecordSizeOf(stem) != sizeof(StemRecord))
        return nullptr;
    return stem;
}

std::uint8_t* CStemCursor::NextNote(int mode)
{
    if (mode == 0) {
        const std::uint8_t* stem = GetStem();
        if (stem == nullptr || IsDetached()) {
            m_nNoteOffset = -1;
            m_nNotesLeft = 0;
            return nullptr;
        }
        m_nNotesLeft = StemNoteCount(StemView(stem));
        m_nNoteOffset = m_nPos;
    }
    if (m_nNoteOffset < 0 || m_nNotesLeft <= 0)
        return nullptr;
    std::uint8_t* stave = GetStave();
    const int note = nextNoteAfter(stave, m_nNoteOffset);
    // The stem's count can exceed the notes in the stream: with 3 counted and 2 present, the third
    // call ends the walk here.
    if (note < 0) {
        m_nNotesLeft = 0;
        return nullptr;
    }
    m_nNoteOffset = note;
    --m_nNotesLeft;
    return RecordInStave(stave, note);
}

std::uint8_t* CStemCursor::NextNote()
{
    // After the last note the offset stays on it, so further calls give null until NextNote(0)
    // starts a new walk.
    return NextNote(m_nNoteOffset < 0 ? 0 : 0x7FFF);
}

int CStemCursor::SetHiddenWithNotes(int mode)
{
    if (GetStem() == nullptr || IsDetached())
        return -1;
    const int was = SetHidden(mode);
    CStemCursor walker(*this);
    for (std::uint8_t* note = walker.NextNote(0); note != nullptr; note = walker.NextNote(0x7FFF)) {
        CObjCursor head(m_pScore, m_nCursor, walker.m_nNoteOffset);
        head.SetHidden(mode);
    }
    return was;
}

int CStemCursor::FlipStem(int flag)
{
    std::uint8_t* stem = GetStem();
    if (stem == nullptr || IsDetached() || GetStave() == nullptr ||
        (StemView(stem).m_bShape & (kStemDown | kStemUp)) == 0)
        return 0;
    // With one direction bit set, the XOR clears it and sets the other. The box is not recomputed
    // here; that is left to LayoutStem.
    StemView(stem).m_bShape ^= kStemDown | kStemUp;
    // Just the low byte counts, so a flag of 0x100 leaves the beam side alone.
    if ((flag & 0xFF) != 0)
        StemView(stem).m_bBeamSide ^= 0x08;
    CStemCursor walker(*this);
    // The XOR turns 0x80 into 0x40 and back, leaving the other placement bits as they are.
    for (std::uint8_t* note = walker.NextNote(0); note != nullptr; note = walker.NextNote(0x7FFF))
        NoteView(note).m_bPlacement ^= 0xC0;
    return 1;
}

int CStemCursor::GetLinkState() const
{
    const std::uint8_t* stem = GetStem();
    if (stem == nullptr)
        return 0;
    // The whole byte is compared, so a value other than the two link codes counts as no link.
    return StemView(stem).m_bGlissando == kGlissandoStart ? 1
           : StemView(stem).m_bGlissando == kGlissandoEnd ? 2
                                                          : 0;
}
