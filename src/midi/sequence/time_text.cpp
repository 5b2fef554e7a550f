/*
 * Turns a tick into display text, either as the plain number or as a position found in the
 * context's measure table, then cuts it to the caller's length.
 */
#include "midi/sequence/time_text.h"

#include "midi/sequence/midi_context.h"

#include <cstdio>

std::string FormatMidiTime(const CMidiContext& ctx, std::int32_t time, int length, int mode,
                           bool zeroBased)
{
    if (mode == kTimeModeDefault)
        mode = kTimeModeMeasureBeatTick;
    char text[64] = {};
    if (mode == kTimeModeTicks) {
        // Going through 32 bits makes -1 print as 4294967295 whatever the width of long.
        std::snprintf(text, sizeof text, "%lu",
                      static_cast<unsigned long>(static_cast<std::uint32_t>(time)));
    } else if (mode == kTimeModeMeasureBeatTick || mode == kTimeModeMeasureBeat) {
        const CMeasureTable& table = ctx.GetMeasureTable();
        const int measure = table.FindMeasure(time, 0);
        if (measure < 0)
            return {};
        const CMeasureRow& row = table.GetMeasure(measure);
        const std::int32_t numerator = row.m_bNumerator != 0 ? row.m_bNumerator : 1;
        // A measure of 1920 ticks in 4 has beats of 480, so offset 1000 in the first measure reads
        // "1:3:040". Both fallbacks to 1 prevent a division by zero.
        std::int32_t beatLength = row.m_nLength / numerator;
        if (beatLength <= 0)
            beatLength = 1;
        const std::int32_t offset = time - row.m_nStart;
        const unsigned long base = zeroBased ? 0 : 1;
        const unsigned long beat = static_cast<unsigned long>(offset / beatLength) + base;
        const unsigned long tick = static_cast<unsigned long>(offset % beatLength);
        const unsigned long index = static_cast<unsigned long>(measure) + base;
        if (mode == kTimeModeMeasureBeatTick)
            std::snprintf(text, sizeof text, "%lu:%lu:%03lu", index, beat, tick);
        else
            std::snprintf(text, sizeof text, "%lu : %lu", index, beat);
    } else {
        return {};
    }
    std::string result(text);
    // `length` counts a terminator as a C buffer does: 4 leaves three characters, 1 leaves none.
    if (length <= 0)
        return {};
    if (result.size() > static_cast<std::size_t>(length - 1))
        result.resize(static_cast<std::size_t>(length - 1));
    return result;
}
