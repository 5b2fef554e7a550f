#pragma once
// CScoreCore: the part of a score object that every operation on the store
// needs — the document's header, the version that is the score, the score
// part shown, the text styles and the graphical controllers.
//
// Every method that changes the score first makes this object's header the
// current one, so that store calls that reach the MIDI binding or work on
// "the current score" find this score. Lookups (const methods) leave the
// current score as it is.

#include "store/score_tree.h"
#include "store/stave_block.h"
#include "store/text_styles.h"
#include "vovdoc/score_controllers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// Where the Error Check window stands in this score: the stave under
// examination, the measures of it already passed plus 1, and the measure it
// highlights (page coordinates) while the highlight is on. A check goes on
// from here until the positions are reset.
struct ErrorCheckPosition {
    int m_nScorePart = 0;
    int m_nPage = 0;
    int m_nSystem = 0;
    int m_nStave = 0;
    int m_nMeasure = 1;
    int m_bHighlight = 0;
    SRect m_rcHighlight{0, 0, 0, 0};

    void Reset() { *this = ErrorCheckPosition{}; }
};

// Level codes in the order dialogs offer them: score, score part, page,
// system, stave.
int LevelCodeIndex(int code); // -1 when `code` is no level code
int LevelCodeAt(int index);   // 0 outside 0..4

// Changed-level bits of a selection by position.
inline constexpr int kPosScorePart = 0x20;
inline constexpr int kPosPage = 0x40;
inline constexpr int kPosSystem = 0x80;
inline constexpr int kPosStave = 0x100;
inline constexpr int kPosRefused = 0x8000;

class CScoreCore
{
public:
    CScoreCore(ScoreHeader* header, ScoreContext* context);
    ~CScoreCore();
    CScoreCore(const CScoreCore&) = delete;
    CScoreCore& operator=(const CScoreCore&) = delete;

    ScoreHeader* GetHeader() const { return m_pHeader; }
    // The score's version. Leaves the score the user works on as it is:
    // MakeCurrent changes that.
    ScoreContext* GetContext() const { return m_pContext; }
    // Gives the object another version of the same score.
    void AttachContext(ScoreContext* context);
    // Makes this score the one the user works on: the current header from now
    // on, until another score is worked on. Code that only visits a score
    // for a while uses CCurrentScoreScope instead.
    void MakeCurrent();

    // ---- Graphical controllers -------------------------------------------------
    IScoreControllers* GetControllers() const { return m_pControllers.get(); }
    int ClearControllerData();
    bool ScaleControllerData(double factor);
    // The velocity points of every staff reset, or scaled by `factor`, which
    // changes nothing unless 0 < factor < 1; 1 when something changed.
    int ResetVelocityControllers();
    int NormalizeVelocityControllers(double factor);
    void RefreshControllers(bool rebind);
    // While one lives, inserting and deleting score parts, systems and
    // staves leaves the controllers as they are; the last one to end
    // refreshes them once when anything changed. Building a frame of
    // thousands of staves then costs one walk of the score, not one walk per
    // stave.
    class CStructureBatch
    {
    public:
        explicit CStructureBatch(CScoreCore& score);
        ~CStructureBatch();
        CStructureBatch(const CStructureBatch&) = delete;
        CStructureBatch& operator=(const CStructureBatch&) = delete;

    private:
        CScoreCore& m_Score;
    };
    void ApplyControllerSettings();
    // Redraws the controllers of the cursor's staff.
    void SetControllerPosition(int cursor);
    bool UpdateControllerWindows(CScoreCore* score, int first, int second);
    // Around a paint of the score pane: the controllers take the display
    // byte of the view options (view low, kind high), the view and document
    // and the show-active-staff option, and hide their windows in the filled
    // and line displays; after it they lay them out over (x, y) in those
    // displays and let go of the view.
    void PrepareControllers(std::uint8_t display, bool showActiveStaff, CEMFView* view,
                            CEMFDoc* document);
    void LayoutControllers(std::uint8_t display, int x, int y);

    // ---- Store forwarders ------------------------------------------------------
    int SelectScorePart(int cursor, int index);
    int SelectPage(int cursor, int index);
    int SelectSystem(int cursor, int index);
    int SelectStave(int cursor, int index);
    // 16 unselects the score part, 32 the page, 64 the system, 128 the stave;
    // any other level does nothing and returns 0.
    int UnselectToLevel(int cursor, int level);
    int GetScorePartIndex(int cursor) const;
    int GetPageIndex(int cursor) const;
    int GetSystemIndex(int cursor) const;
    int GetStaveIndex(int cursor) const;
    int GetScorePartCount() const;
    int GetPageCount(int cursor) const;
    int GetSystemCount(int cursor) const;
    int GetStaveCount(int cursor) const;
    int IsLastSystem(int cursor) const;

    int InsertScorePart(int where, const char* name, const char* shortName);
    int DeleteScorePart();
    int DeleteSystem();
    int InsertSystem(int where, const SRect* rect);
    int InsertStave(int where, const SRect* rect);
    int ApplyStaffTable(SystemStaffTable* table, int level);
    int SetPageFormatAtLevel(const PageFormat& format, int level);

    int GetSystemRect(int cursor, SRect& rect) const;
    int GetStaveRect(int cursor, SRect& rect) const;
    SPoint GetStaveOrigin(int cursor) const;
    void SetSystemRect(int cursor, const SRect& rect);
    void SetStaveRect(int cursor, const SRect& rect);

    SystemStaffTable* GetStaffTable(int cursor) const;
    SystemStaffTable* GetMasterStaffTable(int cursor) const;
    InstrumentTemplateTable* GetInstrumentTemplates() const;
    StaffTypeTable* GetStaffTypes() const;
    int GetStaffEntryPart(int cursor, int n) const;
    int FindStaffEntryOfPart(int cursor, int part) const;
    int SelectStaveOfPart(int cursor, int part);
    StaveHeader* GetStaveHeader(int cursor) const;
    ScorePage* GetPageNode(int cursor) const;
    int IsScorePartSelected(int cursor) const;
    int HasScorePartName(int cursor) const;
    int SetPageTag(int cursor, int tag);
    int GoToObject(int cursor, int offset);
    int GetObjectOffset(int cursor) const;
    // The cursor's record iteration: the next record's offset (-1 at the
    // end), the current chord and stem (-1 when none), and setting them
    // (negative on failure).
    int NextObjectOffset(int cursor);
    int GetCurrentChord(int cursor) const;
    int GetCurrentStem(int cursor) const;
    int SetChordCursor(int cursor, int chord, int stem, int note);
    // Writes cursor 0's iteration record of its stave.
    int SetStaveIterator(int prevChord, int chord, int stem, int note, int prevObject, int offset);

    // ---- Navigation by score position ------------------------------------------
    ScorePos GetScorePos(int cursor) const;
    ScorePos GetTaggedScorePos(int cursor) const;
    int UnpackScorePos(int* scorePart, int* page, int* system, int* stave, ScorePos position,
                       int cursor);
    int CheckScorePos(ScorePos position, int cursor);
    int SelectScorePos(int cursor, ScorePos position);
    int ComparePos(int cursor, ScorePos position) const;
    int CopyCursorPosition(int destination, int source, int depth);
    int CompareCursorPositions(int a, int b, int depth) const;
    int StepScorePosBack(ScorePos position, ScorePos* out, bool matchPart, int cursor);
    int StepScorePosForward(ScorePos position, ScorePos* out, bool matchPart, int cursor);
    int GetStaffBand(int cursor, SRect& staff, SRect& band);
    // The bands of the staves of the system the cursor selects, at most
    // bands.size(): each as wide as the page, from the bottom of the stave
    // above (of the system above for the first stave, else the page's top)
    // to the top of the stave below (of the system below for the last, else
    // the page's bottom). The cursor is left on the system with no stave
    // selected, its staves' iteration started again. Answers how many bands
    // were set.
    int GetSystemStaffBands(int cursor, std::span<SRect> bands);
    int CountScorePartSystems(int cursor);
    int HasPageImages(int cursor);
    int SelectWholeScorePart(int cursor, bool set);
    int ToDisplayMeasureNumber(int measure) const;
    int FromDisplayMeasureNumber(int measure) const;

    // ---- State ------------------------------------------------------------------
    std::uint32_t m_dwPlayPos = 0;
    int m_nScorePart = 0;
    std::uint16_t m_nNextGroupId = 1;
    CTextStyleTable m_TextStyles;
    ErrorCheckPosition m_ErrorCheck;
    int m_nPendingEdit = 0;
    int m_bPreviewDraw = 0;

protected:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;

private:
    // The score's version for a store call. Changing the score makes it
    // current first; a lookup leaves the current score alone.
    ScoreContext* current();
    ScoreContext* current() const { return m_pContext; }
    void refreshAfterStructure(int result);
    int stepScorePos(ScorePos position, ScorePos* out, bool matchPart, int cursor, bool forward);
    // Runs `change` on the controllers bound to this score; the points are
    // written back when it changed something.
    int changeVelocityPoints(const std::function<bool(IScoreControllers&)>& change);

    std::unique_ptr<IScoreControllers> m_pControllers;
    // Open structure batches, and whether a structure change waits for the
    // last of them to refresh the controllers.
    int m_nStructureBatches = 0;
    bool m_bControllersStale = false;
};
