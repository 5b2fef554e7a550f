/*
 * Collects the usage figures into a struct and turns the struct into text. The figures come from
 * the settings blocks in memory, with this run's seconds added to the stored total. A small
 * formatter then puts them into the string table's text, so the order of the values must follow
 * that of the placeholders.
 */
#include "about/usage_counters.h"

#include "about/about_strings.h"
#include "app/app.h"
#include "app/app_settings.h"
#include "platform/string_table.h"

#include <cstdio>
#include <string_view>
#include <variant>
#include <vector>

namespace
{

constexpr std::uint32_t kSecondsPerHour = 3600;
constexpr std::uint32_t kSecondsPerMinute = 60;
constexpr std::uint32_t kMillisecondsPerSecond = 1000;
// The date the counters name as the program's compilation.
constexpr const char* kCompilationDate = "May  7 2005";

using Value = std::variant<long long, std::string>;

// The table's text holds the C library's "%s", "%d" and "%02d", filled in
// their order; nothing else of the C library's formatting is taken.
std::string fillInOrder(std::string_view format, const std::vector<Value>& values)
{
    // A placeholder uses up a value only when the kinds agree; otherwise its "%" is copied as text
    // and the value waits for the next match. So "%%" stays two signs: "100%% %d" with 5 gives
    // "100%% 5". Once the values run out, the rest is copied unchanged.
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::string_view rest = format.substr(i);
        const auto take = [&](std::string_view spec) { return rest.substr(0, spec.size()) == spec; };
        if (format[i] != '%' || next >= values.size()) {
            out += format[i];
            continue;
        }
        const Value& value = values[next];
        if (take("%s") && std::holds_alternative<std::string>(value)) {
            out += std::get<std::string>(value);
            i += 1;
        } else if (take("%d") && std::holds_alternative<long long>(value)) {
            out += std::to_string(std::get<long long>(value));
            i += 1;
        } else if (take("%02d") && std::holds_alternative<long long>(value)) {
            // The longest long long takes 20 characters with its sign, so 24 hold it and the
            // ending zero.
            char two[24];
            std::snprintf(two, sizeof two, "%02lld", std::get<long long>(value));
            out += two;
            // The loop's own ++i passes the fourth character of "%02d".
            i += 3;
        } else {
            out += format[i];
            continue;
        }
        ++next;
    }
    return out;
}

} // namespace

UsageCounters CurrentUsageCounters()
{
    UsageCounters counters;
    counters.strVersion = platform::LoadString(IDS_ABOUT_VERSION);
    counters.nRegistryVersion = kIniVersion;
    counters.nRunCount = g_AppBlock.m_wRunCount;
    std::uint32_t thisRun = 0;
    // Without an application object this run counts as 0 seconds. Part seconds are dropped: 4999
    // ms give 4.
    if (const CApp* app = GetApp())
        thisRun = (GetTickCount32() - app->m_dwUncountedTick) / kMillisecondsPerSecond;
    counters.dwRunningSeconds = g_AppBlock.m_dwRunSeconds + thisRun;
    counters.nRecognitions = g_VovDocBlock.RecognitionCount();
    counters.nMidiConversions = g_VovDocBlock.ConversionCount();
    counters.strCompilationDate = kCompilationDate;
    return counters;
}

std::string FormatUsageCounters(const UsageCounters& counters)
{
    const std::uint32_t seconds = counters.dwRunningSeconds;
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds; hours are not wrapped at 24.
    return fillInOrder(platform::LoadString(IDS_USAGE_COUNTERS),
                       {counters.strVersion, counters.nRegistryVersion, counters.nRunCount,
                        static_cast<long long>(seconds / kSecondsPerHour),
                        static_cast<long long>(seconds % kSecondsPerHour / kSecondsPerMinute),
                        static_cast<long long>(seconds % kSecondsPerMinute),
                        counters.nRecognitions, counters.nMidiConversions,
                        counters.strCompilationDate});
}
