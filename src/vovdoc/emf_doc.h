#pragma once
// CEMFDoc: the document of one score, as a model without windows. It owns
// the score's header in the store and the score object over it, carries the
// automatic drum track, and answers which open document holds a version of
// a score. Its frame and views attach to it from the user-interface layer.
//
// Invariant: m_pHeader and m_pScore are both set or both null.

#include "vovdoc/auto_save.h"
#include "vovdoc/drum_pattern_list.h"
#include "vovdoc/new_score_request.h"
#include "store/score_tree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CImage;
class CPageList;
class CScore;
class CScoreCore;
class IDocumentViews;
class IScoreFileHost;
struct ViewHintRecord;
class IPageImageDialogs;
struct ImagePageRecord;
struct PageImageItem;
struct PageLayoutRecord;

class CEMFDoc
{
public:
    CEMFDoc();
    ~CEMFDoc();
    CEMFDoc(const CEMFDoc&) = delete;
    CEMFDoc& operator=(const CEMFDoc&) = delete;

    // Makes a new empty score (header, first version, score object); false
    // when memory runs out. Any score held before is released first.
    bool CreateScore();

    // ---- Opening and saving (doc_open_save.cpp) -----------------------------------
    // A new score read from a score file; false (no score held, the reader
    // has said why) on failure. The file's folder is kept for page images
    // found beside it and becomes "DirSaveEMF"; the page images are checked
    // (message 77 when one is missing), the id counters raised past the
    // file's, the MIDI binding built, the undo baseline taken. All of it
    // runs under the progress display with Cancel; a cancelled open gives
    // false with no score held and says nothing.
    bool OnOpenDocument(const std::string& path);
    // Saves as m_nDocKind says: a score file (the document is then
    // unmodified and its backup gone), a MIDI file (false, so that path and
    // modified flag stay), or NIFF through the exporter. False on failure.
    bool OnSaveDocument(const std::string& path);
    // Save and Save As: with an empty `path` the Save As dialog chooses the
    // file and its kind; a score file saved with `replace` becomes the
    // document's file.
    bool DoSave(const std::string& path, bool replace);
    // Whether the document's file is being read or written: no auto-save and
    // no command may touch the score then (the progress lets events run).
    bool IsFileBusy() const { return m_nFileBusy != 0; }
    // The program around the document (not owned); null: the default host.
    IScoreFileHost* m_pFileHost = nullptr;
    // The Edit > Bracketing command the opened score shows (32951: None).
    int m_nBracketing = 32951;

    // ---- Auto-save (auto_save.cpp) ------------------------------------------------
    // Backs the score up when the rule is due and no file I/O of this
    // document runs; 1 when a backup was made (the host then hears of it,
    // as it hears of each failed one, which is tried again no sooner than
    // kBackupRetryMinutes later).
    int CheckAutoSave();
    // The host told after each backup (not owned); null: nobody.
    IAutoSaveHost* m_pAutoSaveHost = nullptr;
    // The clock of the rule; tests set their own.
    MinuteClock m_fnMinutes = MinutesNow;
    // This document's backup file.
    const CDocumentBackup& Backup() const { return m_Backup; }
    // Releases the score, its journal with its temporary files. The score that
    // was current before stays current, unless it was this one (then none is).
    void DeleteContents();

    CScore* GetScore() const { return m_pScore.get(); }
    ScoreHeader* GetHeader() const { return m_pHeader; }
    bool IsModified() const { return m_bModified; }
    // True counts a change and runs the auto-save check; false removes the
    // document's backup. Then the flag takes the value.
    void SetModifiedFlag(bool modified);

    // ---- Score transactions (score_transaction.cpp) --------------------------------
    // Every structural change is made on a working copy: the caller makes a
    // working score object over the document's header, calls Begin, changes
    // the working copy only, calls End and destroys the working object.
    //
    // Begin makes the working copy (the journal's scratch version) and gives
    // it to `working`: 1, or 0 when it could not be made (the caller then
    // skips its change and End).
    [[nodiscard]] int BeginScoreTransaction(CScoreCore& working);
    // Makes the working copy the score's new version, laid out page by page
    // (with the image-page record when one is given). 1 when the change took
    // place: the document is then modified. 0 when it did not: either the
    // version could not be made, or the layout failed or was refused, which
    // undoes the change at once and sets m_bTransactionFailed; the modified
    // flag stays as it was. With `redraw`, the views are redrawn and the
    // first view and its other pane keep their scroll position.
    int EndScoreTransaction(CScoreCore& working, bool redraw, ImagePageRecord* record);
    // Cleared by every Begin, set by an End that undid its change.
    int m_bTransactionFailed = 0;
    // The views of the document (not owned); null: nothing is redrawn.
    void SetViews(IDocumentViews* views) { m_pViews = views; }
    // All views with the hint and record; nothing without views.
    void UpdateAllViews(int hint, const ViewHintRecord& record);

    // ---- Score-wide values (set_tempo.cpp) ----------------------------------------
    // Stores the quarter tempo (negative: the score plays without its tempo
    // marks' changes), rebinds the controllers, rebuilds the MIDI image and
    // marks the document modified. The views then redraw: after the tempo
    // controller's refresh when its pane is shown, else with `redraw` as the
    // hint (0 with a record that asks for the whole page).
    void SetTempo(int tempo, int redraw);
    // The graphical-controller pane as the score views show it (byte 104 of
    // their options: low four bits shown, high four bits 1 velocity, 2
    // tempo); the views keep it in step.
    std::uint8_t m_bControllerPane = 0;
    // True while the pane shows the controller of `kind` (1 or 2).
    bool ControllerPaneShows(int kind) const;

    // ---- Page images (page_images.cpp) ------------------------------------------
    // Finds the image file named in a page's name buffer (FindImageFile, with
    // m_strFolder and the folder of the document's file); 1 when found. The
    // found file's folder becomes m_strFolder; a found path that differs from
    // the stored one other than in letter case is written into the buffer and
    // marks the document modified.
    int LocateImage(char* name, std::size_t capacity);
    // As LocateImage for the page selected in `cursor`, but m_strFolder is
    // set only while it is empty.
    int LocatePageImage(int cursor);
    // Whether the image of the page selected in `cursor` is found; changes
    // nothing.
    int FindPageImageFile(int cursor) const;
    // Locates the image of every page that names one (all are visited, so
    // every name that can be mended is); 1 when each was found. The work
    // cursor is kept.
    int CheckImageAssociations();
    // Appends an item for every page (its image located as LocateImage
    // does) and returns the number of score parts. The work cursor is kept.
    int CollectPageImages(std::vector<PageImageItem>& list);
    // The page selected in `cursor` as shown beside the score: a 1-bit image
    // of the page's size united with its scan's, the scan (loaded as 1 bit)
    // at its top left. 1 on success; 0 when the scan does not load.
    int GetPageImageBounds(int cursor, CImage& image);
    // Prepares the next page of the recognition's page list in `record`:
    // with `rotate` 0 (or no current entry) the first entry (`advance` 0) or
    // the next one; otherwise the current entry again, turned by the skew
    // ratio `advance` when it is not 0. Returns kPageLayoutNone, kPageLayoutFileGroup
    // or kPageLayoutFilled (page_images.h).
    int ApplyPageLayout(PageLayoutRecord& record, int advance, int rotate);
    // The pages of the recognition that fills this document; none: null.
    std::unique_ptr<CPageList> m_pPageList;
    // The dialogs preparing a page may show (not owned); null: none shown.
    IPageImageDialogs* m_pPageImageDialogs = nullptr;
    // The document's file; empty until it is opened or saved.
    std::string m_strPathName;
    // The name Save As proposes while the document has no file: a
    // recognised score's first image, a converted score's MIDI file, each
    // with ".vov". Never saved to without asking, as it names another file.
    std::string m_strProposedName;
    // The title a score made from another file takes; empty: the window's
    // own.
    std::string m_strTitle;
    // The staff space the recognition measured on its pages; the clean-up
    // after recognition joins voices by it.
    int m_nStaffSpace = 0;
    // Edit > Join Voices' largest distance between voices it joins.
    int m_nJoinDistance = 6;
    // The System Manager opens on the super system (set by the System
    // Report's Open Super System).
    int m_bSystemManagerMode = 0;
    // The System Manager's Apply to New, until the new document built from
    // it has consumed it; none: null.
    std::unique_ptr<NewScoreRequest> m_pNewScoreRequest;

    CDrumPatternList m_DrumTrack;
    std::string m_strFolder; // with its trailing separator
    int m_nDocKind = 0;      // 1 = score file
    int m_bHasPageImages = 0;

private:
    ScoreHeader* m_pHeader = nullptr;
    std::unique_ptr<CScore> m_pScore;
    bool m_bModified = false;
    IDocumentViews* m_pViews = nullptr;
    CDocumentBackup m_Backup;
    int m_nFileBusy = 0;
    friend class CFileBusyScope;

    void redrawViews();
    std::string documentFolder() const;
    // LocateImage; with `keepFolder` m_strFolder is set only while empty.
    int locate(char* name, std::size_t capacity, bool keepFolder);
    // The file of the cursor's page image; empty when none is found.
    std::string pageImagePath(int cursor) const;
    // Visits every page of every score part selected in `cursor`.
    void forEachPage(int cursor, const std::function<void(int scorePart, int page)>& visit);
};

// Marks a document's file I/O for as long as it lives.
class CFileBusyScope
{
public:
    explicit CFileBusyScope(CEMFDoc& doc) : m_Doc(doc) { ++m_Doc.m_nFileBusy; }
    ~CFileBusyScope() { --m_Doc.m_nFileBusy; }
    CFileBusyScope(const CFileBusyScope&) = delete;
    CFileBusyScope& operator=(const CFileBusyScope&) = delete;

private:
    CEMFDoc& m_Doc;
};

// ---- Lookups by score version (none changes the current header) -------------

// The open document whose score holds `context` (as its score or as a
// version in its journal); null when none does.
CEMFDoc* FindDocOfScoreContext(ScoreContext* context);
CScore* GetScoreOfContext(ScoreContext* context);
// As GetScoreOfContext; a null context means the active version of the
// current header.
CScore* GetScoreOfContextOrCurrent(ScoreContext* context);
// The drum track of the document holding `context`; null when no document
// holds it.
CDrumPatternList* GetDrumTrackOfContext(ScoreContext* context);
// Gives `other` to the score object of the document holding `context`; 1
// when found, else 0.
int AttachContextToScore(ScoreContext* context, ScoreContext* other);
// Removes a file when it exists; 1 when one was removed.
int DeleteFileIfExists(const std::string& path);
