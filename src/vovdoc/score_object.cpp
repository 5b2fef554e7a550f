#include "score_object.h"

#include <chrono>
#include <filesystem>
#include <system_error>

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

CScore::~CScore()
{
    if (!AutoSaveFilePath().empty()) {
        std::error_code ignored;
        std::filesystem::remove(AutoSaveFilePath(), ignored);
    }
}
