// The creators of every chunk and tag: each one a line over the two
// templates that do the work.

#include "niff/niff_bytes.h"
#include "niff/niff_form.h"

#include <new>
#include <type_traits>

// The common path of the chunk creators: choose the list, make the chunk in the arena, link it and
// return it for the caller to fill. The template is defined in this source file, so a new chunk
// creator has to be added here as well. Extra arguments go straight to the chunk's constructor.
template <class T, class... Args> T* CNiffForm::newChunk(CNiffListChunk* parent, Args&&... args)
{
    // The fallback applies to whatever chunk is made, setup chunks included; nothing checks that
    // the kind of chunk suits the list.
    if (!parent)
        parent = CurrentStaffList();
    if (!parent) {
        OnError(NiffError::NoList);
        return nullptr;
    }
    try {
        // Made before it is linked: if this throws, the parent has not been touched and the tree
        // stays as it was.
        T* chunk = m_arena.Make<T>(std::forward<Args>(args)...);
        parent->AddChild(*chunk);
        return chunk;
    } catch (const std::bad_alloc&) {
        OnError(NiffError::OutOfMemory);
        return nullptr;
    }
}

// The common path of the tag creators. The id is an unsigned byte, which the numbers from 160 up
// need: in a signed byte 160 would read as -96.
template <class T> T* CNiffForm::addTag(CNiffDataChunk* chunk, std::uint8_t id)
{
    // There is no current chunk to fall back on. A null from a failed chunk creator can be passed
    // straight in: nothing is made, null comes back, and the form keeps the earlier error as the
    // cause. The caller still has to test the tag before filling it.
    if (!chunk) {
        OnError(NiffError::NoList);
        return nullptr;
    }
    try {
        // The branch is settled at compile time for each tag class, because the constructor call
        // in the other branch need not compile for it.
        T* tag;
        // Tags that hold RATIONALs report a value that does not fit through
        // their chunk.
        if constexpr (std::is_constructible_v<T, std::uint8_t, CNiffDataChunk&>)
            tag = m_arena.Make<T>(id, *chunk);
        else
            tag = m_arena.Make<T>(id);
        chunk->AddTag(*tag);
        return tag;
    } catch (const std::bad_alloc&) {
        OnError(NiffError::OutOfMemory);
        return nullptr;
    }
}

// The number 2 or 4 goes to the constructor, so both creators return the same class. In the other
// pairs the width is a template argument and gives two unrelated types.
CNiffChunkLengthTable* CNiffForm::NewChunkLengthTable(CNiffListChunk* parent)
{
    return newChunk<CNiffChunkLengthTable>(parent, 2);
}

CNiffChunkLengthTable* CNiffForm::NewChunkLengthTableLong(CNiffListChunk* parent)
{
    return newChunk<CNiffChunkLengthTable>(parent, 4);
}

// Adds the table at once, for when its place in the list is already reached; MakeStringTable
// leaves that step to the caller.
CNiffStringTable* CNiffForm::NewStringTable(CNiffListChunk* parent)
{
    return newChunk<CNiffStringTable>(parent);
}

// The arena owns the table from here on, so one that is never added to a list is still released
// with the form, but its texts are not written.
CNiffStringTable* CNiffForm::MakeStringTable()
{
    try {
        return m_arena.Make<CNiffStringTable>();
    } catch (const std::bad_alloc&) {
        OnError(NiffError::OutOfMemory);
        return nullptr;
    }
}

// One class serves the five INFO creators, and the code given here is all that tells them apart.
// The list meant is the one from NewInfoList.
CNiffInfoChunk* CNiffForm::NewInfoIART(CNiffListChunk* parent)
{
    return newChunk<CNiffInfoChunk>(parent, NiffFourCC("IART"));
}

CNiffInfoChunk* CNiffForm::NewInfoICOP(CNiffListChunk* parent)
{
    return newChunk<CNiffInfoChunk>(parent, NiffFourCC("ICOP"));
}

CNiffInfoChunk* CNiffForm::NewInfoIENG(CNiffListChunk* parent)
{
    return newChunk<CNiffInfoChunk>(parent, NiffFourCC("IENG"));
}

CNiffInfoChunk* CNiffForm::NewInfoINAM(CNiffListChunk* parent)
{
    return newChunk<CNiffInfoChunk>(parent, NiffFourCC("INAM"));
}

CNiffInfoChunk* CNiffForm::NewInfoISFT(CNiffListChunk* parent)
{
    return newChunk<CNiffInfoChunk>(parent, NiffFourCC("ISFT"));
}

CNiffNiffInfo* CNiffForm::NewNiffInfo(CNiffListChunk* parent)
{
    return newChunk<CNiffNiffInfo>(parent);
}

// Pass the list from NewPartsList. If that call failed, its null would send the part to the
// current staff, but the flag is already set by then and such a form is never written.
CNiffPart<2>* CNiffForm::NewPart(CNiffListChunk* parent)
{
    return newChunk<CNiffPart<2>>(parent);
}

// Nothing here chooses between the 2 and 4 variants or falls back from one to the other. The
// caller decides, and code that fills both has to be a template or be written twice.
CNiffPart<4>* CNiffForm::NewPartLong(CNiffListChunk* parent)
{
    return newChunk<CNiffPart<4>>(parent);
}

CNiffFontDescription<2>* CNiffForm::NewFontDescription(CNiffListChunk* parent)
{
    return newChunk<CNiffFontDescription<2>>(parent);
}

CNiffFontDescription<4>* CNiffForm::NewFontDescriptionLong(CNiffListChunk* parent)
{
    return newChunk<CNiffFontDescription<4>>(parent);
}

CNiffStaffGrouping* CNiffForm::NewStaffGrouping(CNiffListChunk* parent)
{
    return newChunk<CNiffStaffGrouping>(parent);
}

// Pass the list AddPage returned. With null, the header fails with NoList right after AddPage, and
// once a staff exists it would go into that staff.
CNiffPageHeader* CNiffForm::NewPageHeader(CNiffListChunk* parent)
{
    return newChunk<CNiffPageHeader>(parent);
}

// Needs the list from AddSystem for the same reason: AddSystem resets the current staff to -1, so
// null finds no list until AddStaff has run.
CNiffSystemHeader* CNiffForm::NewSystemHeader(CNiffListChunk* parent)
{
    return newChunk<CNiffSystemHeader>(parent);
}

// Null is enough right after AddStaff, which has just made its staff the current one.
CNiffStaffHeader* CNiffForm::NewStaffHeader(CNiffListChunk* parent)
{
    return newChunk<CNiffStaffHeader>(parent);
}

// In NIFF a time slice governs the symbols that follow it in the staff, so it is made before them.
CNiffTimeSlice* CNiffForm::NewTimeSlice(CNiffListChunk* parent)
{
    return newChunk<CNiffTimeSlice>(parent);
}

CNiffAccidental* CNiffForm::NewAccidental(CNiffListChunk* parent)
{
    return newChunk<CNiffAccidental>(parent);
}

// The chunk, a symbol of its own; AddAlternateEnding makes the tag of the same name, which goes on
// a chunk that already exists.
CNiffAlternateEnding<2>* CNiffForm::NewAlternateEnding(CNiffListChunk* parent)
{
    return newChunk<CNiffAlternateEnding<2>>(parent);
}

CNiffAlternateEnding<4>* CNiffForm::NewAlternateEndingLong(CNiffListChunk* parent)
{
    return newChunk<CNiffAlternateEnding<4>>(parent);
}

CNiffArticulation* CNiffForm::NewArticulation(CNiffListChunk* parent)
{
    return newChunk<CNiffArticulation>(parent);
}

CNiffAugmentationDot* CNiffForm::NewAugmentationDot(CNiffListChunk* parent)
{
    return newChunk<CNiffAugmentationDot>(parent);
}

CNiffBarline* CNiffForm::NewBarline(CNiffListChunk* parent)
{
    return newChunk<CNiffBarline>(parent);
}

// A symbol with several nodes, such as a beam, is one chunk per node in NIFF, so this is called
// once for each node and AddId ties them together.
CNiffBeam* CNiffForm::NewBeam(CNiffListChunk* parent)
{
    return newChunk<CNiffBeam>(parent);
}

CNiffChordSymbol<2>* CNiffForm::NewChordSymbol(CNiffListChunk* parent)
{
    return newChunk<CNiffChordSymbol<2>>(parent);
}

CNiffChordSymbol<4>* CNiffForm::NewChordSymbolLong(CNiffListChunk* parent)
{
    return newChunk<CNiffChordSymbol<4>>(parent);
}

CNiffClef* CNiffForm::NewClef(CNiffListChunk* parent)
{
    return newChunk<CNiffClef>(parent);
}

CNiffDynamic* CNiffForm::NewDynamic(CNiffListChunk* parent)
{
    return newChunk<CNiffDynamic>(parent);
}

CNiffFingering* CNiffForm::NewFingering(CNiffListChunk* parent)
{
    return newChunk<CNiffFingering>(parent);
}

CNiffGuitarGrid<2>* CNiffForm::NewGuitarGrid(CNiffListChunk* parent)
{
    return newChunk<CNiffGuitarGrid<2>>(parent);
}

CNiffGuitarGrid<4>* CNiffForm::NewGuitarGridLong(CNiffListChunk* parent)
{
    return newChunk<CNiffGuitarGrid<4>>(parent);
}

CNiffHairpin* CNiffForm::NewHairpin(CNiffListChunk* parent)
{
    return newChunk<CNiffHairpin>(parent);
}

CNiffKeySignature* CNiffForm::NewKeySignature(CNiffListChunk* parent)
{
    return newChunk<CNiffKeySignature>(parent);
}

CNiffLyric<2>* CNiffForm::NewLyric(CNiffListChunk* parent)
{
    return newChunk<CNiffLyric<2>>(parent);
}

CNiffLyric<4>* CNiffForm::NewLyricLong(CNiffListChunk* parent)
{
    return newChunk<CNiffLyric<4>>(parent);
}

// NIFF places noteheads after the stem they belong to, so NewStem comes first for a chord.
CNiffNotehead* CNiffForm::NewNotehead(CNiffListChunk* parent)
{
    return newChunk<CNiffNotehead>(parent);
}

CNiffOctaveSign<2>* CNiffForm::NewOctaveSign(CNiffListChunk* parent)
{
    return newChunk<CNiffOctaveSign<2>>(parent);
}

CNiffOctaveSign<4>* CNiffForm::NewOctaveSignLong(CNiffListChunk* parent)
{
    return newChunk<CNiffOctaveSign<4>>(parent);
}

CNiffOrnament* CNiffForm::NewOrnament(CNiffListChunk* parent)
{
    return newChunk<CNiffOrnament>(parent);
}

CNiffParenthesis* CNiffForm::NewParenthesis(CNiffListChunk* parent)
{
    return newChunk<CNiffParenthesis>(parent);
}

CNiffPianoPedal* CNiffForm::NewPianoPedal(CNiffListChunk* parent)
{
    return newChunk<CNiffPianoPedal>(parent);
}

CNiffRepeatSign* CNiffForm::NewRepeatSign(CNiffListChunk* parent)
{
    return newChunk<CNiffRepeatSign>(parent);
}

CNiffRest* CNiffForm::NewRest(CNiffListChunk* parent)
{
    return newChunk<CNiffRest>(parent);
}

CNiffSlur* CNiffForm::NewSlur(CNiffListChunk* parent)
{
    return newChunk<CNiffSlur>(parent);
}

CNiffStem* CNiffForm::NewStem(CNiffListChunk* parent)
{
    return newChunk<CNiffStem>(parent);
}

CNiffTempoMarking<2>* CNiffForm::NewTempoMarking(CNiffListChunk* parent)
{
    return newChunk<CNiffTempoMarking<2>>(parent);
}

CNiffTempoMarking<4>* CNiffForm::NewTempoMarkingLong(CNiffListChunk* parent)
{
    return newChunk<CNiffTempoMarking<4>>(parent);
}

CNiffText<2>* CNiffForm::NewText(CNiffListChunk* parent)
{
    return newChunk<CNiffText<2>>(parent);
}

CNiffText<4>* CNiffForm::NewTextLong(CNiffListChunk* parent)
{
    return newChunk<CNiffText<4>>(parent);
}

CNiffTie* CNiffForm::NewTie(CNiffListChunk* parent)
{
    return newChunk<CNiffTie>(parent);
}

CNiffTimeSignature* CNiffForm::NewTimeSignature(CNiffListChunk* parent)
{
    return newChunk<CNiffTimeSignature>(parent);
}

CNiffTremolo* CNiffForm::NewTremolo(CNiffListChunk* parent)
{
    return newChunk<CNiffTremolo>(parent);
}

// Makes only the symbol; AddTupletDescription puts the ratio on a chunk as a tag.
CNiffTuplet* CNiffForm::NewTuplet(CNiffListChunk* parent)
{
    return newChunk<CNiffTuplet>(parent);
}

CNiffArpeggio* CNiffForm::NewArpeggio(CNiffListChunk* parent)
{
    return newChunk<CNiffArpeggio>(parent);
}

CNiffGlissando* CNiffForm::NewGlissando(CNiffListChunk* parent)
{
    return newChunk<CNiffGlissando>(parent);
}

// The number passed here and in the creators below is the tag's identity in the file. Changing one
// changes what readers take the tag for, while the code still compiles.
CNiffTagOf<4>* CNiffForm::AddAbsolutePlacement(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<4>>(chunk, 1);
}

CNiffTagOf<1>* CNiffForm::AddAlternateEnding(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<1>>(chunk, 2);
}

CNiffTagOf<4>* CNiffForm::AddAnchorOverride(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<4>>(chunk, 3);
}

CNiffTagOf<4>* CNiffForm::AddBezierIncoming(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<4>>(chunk, 5);
}

CNiffTagOf<4>* CNiffForm::AddBezierOutgoing(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<4>>(chunk, 6);
}

CNiffTagOf<2>* CNiffForm::AddFontId(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 13);
}

// A class of its own instead of a CNiffTagOf size. Where such a class can be built from an id and
// a chunk, addTag hands it the chunk, the route by which a value that does not fit reaches the
// form as an error.
CNiffGraceNoteTag* CNiffForm::AddGraceNote(CNiffDataChunk* chunk)
{
    return addTag<CNiffGraceNoteTag>(chunk, 14);
}

CNiffTagOf<2>* CNiffForm::AddHeight(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 17);
}

// The nodes of one multi-node symbol carry the same id, and the caller assigns it; nothing here
// hands out numbers or checks for duplicates.
CNiffTagOf<2>* CNiffForm::AddId(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 18);
}

// In NIFF this tag has no data: its presence is the whole statement, so a caller needs the result
// only to test for failure.
CNiffTagOf<0>* CNiffForm::AddInvisible(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<0>>(chunk, 19);
}

CNiffTagOf<3>* CNiffForm::AddLogicalPlacement(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<3>>(chunk, 22);
}

CNiffTagOf<3>* CNiffForm::AddPartVoice(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<3>>(chunk, 23);
}

CNiffTagOf<0>* CNiffForm::AddMultiNodeEndOfSystem(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<0>>(chunk, 25);
}

CNiffTagOf<0>* CNiffForm::AddMultiNodeStartOfSystem(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<0>>(chunk, 26);
}

CNiffTagOf<1>* CNiffForm::AddNumberOfFlags(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<1>>(chunk, 27);
}

// Belongs on the first node of a multi-node symbol, next to its id, so the number of nodes has to
// be known by then.
CNiffTagOf<2>* CNiffForm::AddNumberOfNodes(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 28);
}

CNiffTagOf<2>* CNiffForm::AddPartId(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 32);
}

CNiffTagOf<4>* CNiffForm::AddReferencePointOverride(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<4>>(chunk, 33);
}

CNiffTagOf<2>* CNiffForm::AddRestNumeral(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 35);
}

CNiffTagOf<0>* CNiffForm::AddSlashedStem(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<0>>(chunk, 37);
}

CNiffTagOf<0>* CNiffForm::AddSmallSize(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<0>>(chunk, 38);
}

CNiffTagOf<0>* CNiffForm::AddStaffName(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<0>>(chunk, 41);
}

CNiffTagOf<1>* CNiffForm::AddTieDirection(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<1>>(chunk, 44);
}

CNiffTupletTag* CNiffForm::AddTupletDescription(CNiffDataChunk* chunk)
{
    return addTag<CNiffTupletTag>(chunk, 45);
}

CNiffTagOf<2>* CNiffForm::AddVoiceId(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 47);
}

CNiffTagOf<2>* CNiffForm::AddWidth(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 48);
}

// Any data chunk is accepted, as in the other tag creators; which chunk the tag makes sense on is
// up to the caller.
CNiffTagOf<2>* CNiffForm::AddScorePartCount(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 160);
}

// Shares id 161 with AddScorePartInfoLong, and the two differ only in the size given to the tag. A
// chunk should get one or the other, since calling both adds two tags with the same id.
CNiffTagOf<4>* CNiffForm::AddScorePartInfo(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<4>>(chunk, 161);
}

CNiffTagOf<6>* CNiffForm::AddScorePartInfoLong(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<6>>(chunk, 161);
}

// Id 162 must stay clear of the ids used above, as addTag does not look for clashes.
CNiffTagOf<2>* CNiffForm::AddPartProgram(CNiffDataChunk* chunk)
{
    return addTag<CNiffTagOf<2>>(chunk, 162);
}
