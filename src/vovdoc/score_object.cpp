#include "score_object.h"

#include <chrono>

std::string& AutoSaveFilePath()
{
    static std::string path;
    return path;
}

std::uint32_t MinutesNow()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<minutes>(steady_clock::now().time_since_epoch()).count());
}

CScore::CScore(ScoreHeader* header, ScoreContext* context)
    : CEditScore(header, context), m_dwAutoSaveMinute(MinutesNow())
{
}

// Working score objects of structural commands come and go over a
// document's header: the backups belong to the documents (auto_save.h).
CScore::~CScore() = default;
