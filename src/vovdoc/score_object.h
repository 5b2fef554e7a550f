#pragma once
// CScore: the score object of a VOV document — the editing score plus the
// auto-save counters and the version of the file read into it.

#include "vovdoc/auto_save.h"
#include "vovdoc/edit_score.h"

#include <cstdint>
#include <string>

// The "AutoSaveFile" setting: the name the backups of the open documents
// are numbered from (auto_save.h); empty: no backups are written.
std::string& AutoSaveFilePath();


class CDrumPatternList;
struct ImagePageRecord;
struct NewScoreSettings;

class CScore : public CEditScore
{
public:
    CScore(ScoreHeader* header, ScoreContext* context);
    ~CScore();

    std::uint32_t m_dwAutoSaveMinute;
    std::uint32_t m_nChangesSinceAutoSave = 0;
    std::uint16_t m_nFileVersion = 0;

    // ---- Auto-save (auto_save.cpp) -------------------------------------------------
    // 1 when the "VOVDocument" options' rule says the score is due at
    // `nowMinute` (MinutesNow's scale).
    int IsAutoSaveDue(std::uint32_t nowMinute) const;
    // Writes the score to `path` (whole or not at all, as WriteVov, but
    // without a message, as the document says once that backups fail, and
    // without the progress display, which would take the keyboard from the
    // user's editing); 1 with
    // the stamps restarted at `nowMinute`, 0 with the stamps kept and the
    // reason in `error` when given.
    int AutoSave(const std::string& path, const CDrumPatternList* drums, std::uint32_t nowMinute,
                 std::string* error = nullptr);

    // Score files (score_vov_io.cpp): 1 on success, 0 on failure, after the
    // failure's message. ReadVov fills a score whose version has no score
    // parts yet; WriteVov replaces the file only once it is whole. The
    // document hands down its automatic drum track (null: none is written,
    // and the file's is read and dropped).
    int WriteVov(const std::string& path, const CDrumPatternList* drums = nullptr);
    // WriteVov without its message: false with the reason in `error` (empty
    // when the user cancelled). A backup writes without the progress display.
    bool WriteVovQuietly(const std::string& path, const CDrumPatternList* drums, std::string& error,
                         bool showProgress = true);
    int ReadVov(const std::string& path, CDrumPatternList* drums = nullptr);
    // Whole-score stave snapshots of the undo journal: `name` receives the
    // snapshot's name (260 characters).
    int SaveStaves(char* name);
    int LoadStaves(const char* name);

    // ---- Page layout (page_layout.cpp) ---------------------------------------------
    // The rectangle of a system whose top is `top`, from its staff table and
    // the page format: 0 without a table, else the y below which the system
    // is done (top + its height without the last gap + the last staff's
    // size).
    int ComputeSystemRect(SRect& out, int top, const SystemStaffTable* table,
                          const PageFormat& format);
    // The rectangle of the stave selected in `cursor`, entry `entry` of its
    // system's table, whose top is `top`: the next staff's top.
    int ComputeStaveRect(SRect& out, int top, int entry, int cursor);
    // Rebuilds this score, which starts empty, page by page from `source`
    // (the working copy of a structural command). 0 when the user refused
    // to enlarge a page, else 1.
    int LayoutPages(CScoreCore& source, ImagePageRecord* record);
    // The selected system's indent in inches; for the first form, -1.0 for
    // any system but the first of the score part's first page.
    double GetSystemIndent(int cursor);
    double GetFirstSystemIndent(int cursor);
    // Indents the system selected in cursor 0 (inches), its staves with it.
    void SetSystemIndent(double indent);
    // On the first page of cursor 0's score part: the first system takes the
    // indent, the others none.
    void SetFirstSystemIndent(double indent);
    // SetFirstSystemIndent for every score part (level 16) or for cursor 0's.
    void ApplyFirstSystemIndent(int level, double indent);

    // ---- New scores (new_score.cpp) ----------------------------------------------------
    // Builds the whole score from the settings into this empty score. A
    // "Piano" record with one part becomes "Solo / Part". Returns 1.
    int CreateNewScore(NewScoreSettings& settings);
    // Builds the score part selected in cursor 0 from the settings: the
    // part name typed is the score part's and names its first part (its
    // staves' label). 1, or 0 when cursor 0 selects no score part.
    int BuildScorePart(const NewScoreSettings& settings);
};
