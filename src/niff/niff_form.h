#pragma once
// The root of a NIFF chunk tree: the "RIFX" form with its setup section
// (LIST "setp") and data section (LIST "data"), an index of the pages,
// systems and staves made so far with the current one of each, the creators
// of every chunk and tag, and the error flag they set.
//
// The form holds every object of its tree in its arena; lists and chunks
// only link them. A chunk creator takes the list to add to, null meaning the
// current staff, and returns the chunk already added, with its fixed part
// zero; a tag creator takes the chunk and returns the tag already added.
// None throws: when memory runs out (or there is no list to add to) it
// leaves the tree as it was, sets the error flag and returns null. The flag
// is never cleared, and a form with it set refuses to be written.

#include "niff/niff_arena.h"
#include "niff/niff_chunk_classes.h"
#include "niff/niff_chunk_length_table.h"
#include "niff/niff_info_chunk.h"
#include "niff/niff_list_chunk.h"
#include "niff/niff_string_table.h"
#include "niff/niff_tag.h"

#include <cstdint>
#include <string>
#include <vector>

class CNiffByteSink;

// Why a form was not written, worded to follow "could not be written: ".
std::string NiffErrorText(NiffError error);

class CNiffForm final : public CNiffListChunk
{
public:
    // `formType` "NIFF" or "FFIN" (as NiffFourCC gives it). Test HasError()
    // right after: a form that could not make its two sections is unusable.
    explicit CNiffForm(std::uint32_t formType);
    ~CNiffForm();

    bool HasError() const { return m_eError != NiffError::None; }
    // The first thing that went wrong.
    NiffError Error() const { return m_eError; }
    CNiffListChunk* SetupList() const { return m_pSetup; }
    CNiffListChunk* DataList() const { return m_pData; }

    // Lists.
    CNiffListChunk* NewList(CNiffListChunk* parent, std::uint32_t listType);
    CNiffListChunk* NewPartsList();
    CNiffListChunk* NewInfoList();
    CNiffListChunk* NewFontsList();
    CNiffListChunk* NewGroupList(CNiffListChunk* system);

    // Pages, systems and staves. An index of -1 means the current one.
    CNiffListChunk* AddPage();
    CNiffListChunk* AddSystem(int page = -1);
    CNiffListChunk* AddStaff(int system = -1, int page = -1);

    int CurrentPage() const { return m_nCurrentPage; }
    int CurrentSystem() const { return m_nCurrentSystem; }
    int CurrentStaff() const { return m_nCurrentStaff; }
    // The list chunks go to when given none; null before the first staff.
    CNiffListChunk* CurrentStaffList() const;
    int PageCount() const { return int(m_pages.size()); }
    int SystemCount(int page) const;
    int StaffCount(int page, int system) const;
    CNiffListChunk* PageList(int page) const;
    CNiffListChunk* SystemList(int page, int system) const;
    CNiffListChunk* StaffList(int page, int system, int staff) const;

    // Setup chunks.
    CNiffChunkLengthTable* NewChunkLengthTable(CNiffListChunk* parent);
    CNiffChunkLengthTable* NewChunkLengthTableLong(CNiffListChunk* parent);
    CNiffStringTable* NewStringTable(CNiffListChunk* parent);
    // A string table in no list yet, for texts that chunks before it name;
    // the caller adds it to its list with AddChild. Strings it cannot take
    // are not reported to the form until then.
    CNiffStringTable* MakeStringTable();
    CNiffInfoChunk* NewInfoIART(CNiffListChunk* parent);
    CNiffInfoChunk* NewInfoICOP(CNiffListChunk* parent);
    CNiffInfoChunk* NewInfoIENG(CNiffListChunk* parent);
    CNiffInfoChunk* NewInfoINAM(CNiffListChunk* parent);
    CNiffInfoChunk* NewInfoISFT(CNiffListChunk* parent);
    CNiffNiffInfo* NewNiffInfo(CNiffListChunk* parent);
    CNiffPart<2>* NewPart(CNiffListChunk* parent);
    CNiffPart<4>* NewPartLong(CNiffListChunk* parent);
    CNiffFontDescription<2>* NewFontDescription(CNiffListChunk* parent);
    CNiffFontDescription<4>* NewFontDescriptionLong(CNiffListChunk* parent);
    CNiffStaffGrouping* NewStaffGrouping(CNiffListChunk* parent);

    // Data chunks.
    CNiffPageHeader* NewPageHeader(CNiffListChunk* parent);
    CNiffSystemHeader* NewSystemHeader(CNiffListChunk* parent);
    CNiffStaffHeader* NewStaffHeader(CNiffListChunk* parent);
    CNiffTimeSlice* NewTimeSlice(CNiffListChunk* parent);
    CNiffAccidental* NewAccidental(CNiffListChunk* parent);
    CNiffAlternateEnding<2>* NewAlternateEnding(CNiffListChunk* parent);
    CNiffAlternateEnding<4>* NewAlternateEndingLong(CNiffListChunk* parent);
    CNiffArticulation* NewArticulation(CNiffListChunk* parent);
    CNiffAugmentationDot* NewAugmentationDot(CNiffListChunk* parent);
    CNiffBarline* NewBarline(CNiffListChunk* parent);
    CNiffBeam* NewBeam(CNiffListChunk* parent);
    CNiffChordSymbol<2>* NewChordSymbol(CNiffListChunk* parent);
    CNiffChordSymbol<4>* NewChordSymbolLong(CNiffListChunk* parent);
    CNiffClef* NewClef(CNiffListChunk* parent);
    CNiffDynamic* NewDynamic(CNiffListChunk* parent);
    CNiffFingering* NewFingering(CNiffListChunk* parent);
    CNiffGuitarGrid<2>* NewGuitarGrid(CNiffListChunk* parent);
    CNiffGuitarGrid<4>* NewGuitarGridLong(CNiffListChunk* parent);
    CNiffHairpin* NewHairpin(CNiffListChunk* parent);
    CNiffKeySignature* NewKeySignature(CNiffListChunk* parent);
    CNiffLyric<2>* NewLyric(CNiffListChunk* parent);
    CNiffLyric<4>* NewLyricLong(CNiffListChunk* parent);
    CNiffNotehead* NewNotehead(CNiffListChunk* parent);
    CNiffOctaveSign<2>* NewOctaveSign(CNiffListChunk* parent);
    CNiffOctaveSign<4>* NewOctaveSignLong(CNiffListChunk* parent);
    CNiffOrnament* NewOrnament(CNiffListChunk* parent);
    CNiffParenthesis* NewParenthesis(CNiffListChunk* parent);
    CNiffPianoPedal* NewPianoPedal(CNiffListChunk* parent);
    CNiffRepeatSign* NewRepeatSign(CNiffListChunk* parent);
    CNiffRest* NewRest(CNiffListChunk* parent);
    CNiffSlur* NewSlur(CNiffListChunk* parent);
    CNiffStem* NewStem(CNiffListChunk* parent);
    CNiffTempoMarking<2>* NewTempoMarking(CNiffListChunk* parent);
    CNiffTempoMarking<4>* NewTempoMarkingLong(CNiffListChunk* parent);
    CNiffText<2>* NewText(CNiffListChunk* parent);
    CNiffText<4>* NewTextLong(CNiffListChunk* parent);
    CNiffTie* NewTie(CNiffListChunk* parent);
    CNiffTimeSignature* NewTimeSignature(CNiffListChunk* parent);
    CNiffTremolo* NewTremolo(CNiffListChunk* parent);
    CNiffTuplet* NewTuplet(CNiffListChunk* parent);
    CNiffArpeggio* NewArpeggio(CNiffListChunk* parent);
    CNiffGlissando* NewGlissando(CNiffListChunk* parent);

    // Tags, by id: 1, 2, 3, 5, 6, 13, 14, 17, 18, 19, 22, 23, 25, 26, 27, 28,
    // 32, 33, 35, 37, 38, 41, 44, 45, 47, 48, 160, 161, 162.
    CNiffTagOf<4>* AddAbsolutePlacement(CNiffDataChunk* chunk);
    CNiffTagOf<1>* AddAlternateEnding(CNiffDataChunk* chunk);
    CNiffTagOf<4>* AddAnchorOverride(CNiffDataChunk* chunk);
    CNiffTagOf<4>* AddBezierIncoming(CNiffDataChunk* chunk);
    CNiffTagOf<4>* AddBezierOutgoing(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddFontId(CNiffDataChunk* chunk);
    CNiffGraceNoteTag* AddGraceNote(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddHeight(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddId(CNiffDataChunk* chunk);
    CNiffTagOf<0>* AddInvisible(CNiffDataChunk* chunk);
    CNiffTagOf<3>* AddLogicalPlacement(CNiffDataChunk* chunk);
    CNiffTagOf<3>* AddPartVoice(CNiffDataChunk* chunk);
    CNiffTagOf<0>* AddMultiNodeEndOfSystem(CNiffDataChunk* chunk);
    CNiffTagOf<0>* AddMultiNodeStartOfSystem(CNiffDataChunk* chunk);
    CNiffTagOf<1>* AddNumberOfFlags(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddNumberOfNodes(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddPartId(CNiffDataChunk* chunk);
    CNiffTagOf<4>* AddReferencePointOverride(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddRestNumeral(CNiffDataChunk* chunk);
    CNiffTagOf<0>* AddSlashedStem(CNiffDataChunk* chunk);
    CNiffTagOf<0>* AddSmallSize(CNiffDataChunk* chunk);
    CNiffTagOf<0>* AddStaffName(CNiffDataChunk* chunk);
    CNiffTagOf<1>* AddTieDirection(CNiffDataChunk* chunk);
    CNiffTupletTag* AddTupletDescription(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddVoiceId(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddWidth(CNiffDataChunk* chunk);
    CNiffTagOf<2>* AddScorePartCount(CNiffDataChunk* chunk);
    CNiffTagOf<4>* AddScorePartInfo(CNiffDataChunk* chunk);
    CNiffTagOf<6>* AddScorePartInfoLong(CNiffDataChunk* chunk);
    // A tag of this program's own on a "part": the MIDI program of its
    // instrument (readers that do not know it pass over it).
    CNiffTagOf<2>* AddPartProgram(CNiffDataChunk* chunk);

    // Writes the file: "RIFX", the form size, the form type, then both
    // sections with everything under them. False, with the reason in
    // `error`, when the sink refuses bytes or the error flag is set.
    using CNiffListChunk::Write;
    bool Write(CNiffByteSink& sink, std::string* error) const;

protected:
    void OnError(NiffError error) override;

private:
    struct SystemEntry {
        CNiffListChunk* pSystem;
        std::vector<CNiffListChunk*> staves;
    };
    struct PageEntry {
        CNiffListChunk* pPage;
        std::vector<SystemEntry> systems;
    };

    template <class T, class... Args> T* newChunk(CNiffListChunk* parent, Args&&... args);
    template <class T> T* addTag(CNiffDataChunk* chunk, std::uint8_t id);
    CNiffListChunk* makeList(std::uint32_t listType);
    PageEntry* pageEntry(int page);
    SystemEntry* systemEntry(int page, int system);

    CNiffArena m_arena;
    std::vector<PageEntry> m_pages;
    CNiffListChunk* m_pSetup = nullptr;
    CNiffListChunk* m_pData = nullptr;
    int m_nCurrentPage = -1;
    int m_nCurrentSystem = -1;
    int m_nCurrentStaff = -1;
    NiffError m_eError = NiffError::None;
};
