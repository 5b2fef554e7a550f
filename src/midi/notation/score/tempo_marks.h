#pragma once
// The song's tempo changes as points of the converted score's tempo
// controller: each tempo meta of the first track at its measure (1-based)
// and its offset into the measure in 384ths of a whole note.

#include <cstdint>
#include <vector>

class CMidiContext;
class CScore;

struct TempoMarkPoint {
    int measure = 1;
    int offset = 0;
    std::uint32_t microsPerQuarter = 0;
};

// The points of the first track's tempo metas, in order.
std::vector<TempoMarkPoint> ReadTempoMarks(CMidiContext& doc);

// Empties the score's tempo controller and fills it with the song's tempo
// points; nothing when the score has no controllers.
void ImportTempoMarks(CMidiContext& doc, CScore& score);
