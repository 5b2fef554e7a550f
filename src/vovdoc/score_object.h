#pragma once
// CScore: the score object of a VOV document — the editing score plus the
// auto-save counters and the version of the file read into it.

#include "vovdoc/edit_score.h"

#include <cstdint>
#include <string>

// The program-wide auto-save file; a closing score deletes it.
std::string& AutoSaveFilePath();

// Minutes of a monotonic clock: differences are what counts, and they never
// wrap.
std::uint32_t MinutesNow();

class CDrumPatternList;

class CScore : public CEditScore
{
public:
    CScore(ScoreHeader* header, ScoreContext* context);
    ~CScore();

    std::uint32_t m_dwAutoSaveMinute;
    std::uint32_t m_nChangesSinceAutoSave = 0;
    std::uint16_t m_nFileVersion = 0;

    // Score files (score_vov_io.cpp): 1 on success, 0 on failure, after the
    // failure's message. ReadVov fills a score whose version has no score
    // parts yet; WriteVov replaces the file only once it is whole. The
    // document hands down its automatic drum track (null: none is written,
    // and the file's is read and dropped).
    int WriteVov(const std::string& path, const CDrumPatternList* drums = nullptr);
    int ReadVov(const std::string& path, CDrumPatternList* drums = nullptr);
    // Whole-score stave snapshots of the undo journal: `name` receives the
    // snapshot's name (260 characters).
    int SaveStaves(char* name);
    int LoadStaves(const char* name);
};
