#pragma once
// The notes of the drawing benchmarks' staves: chords of one stem and one
// note in beam groups of four, eighths and sixteenths on changing pitches,
// every third note with an accidental, every fifth dotted, a tie from each
// group's second note to its third (on one pitch) and a slur over each
// group. They are appended to the stave a cursor selects, with boxes only
// roughly placed: the note column layout (LayoutNoteColumn) gives the
// drawing its boxes.

#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr int kBeamGroup = 4;

class CBeamedChordWriter
{
public:
    // Appends to the stave `cursor` selects, whose staff is `staffHeight`
    // units high.
    CBeamedChordWriter(ScoreContext* context, int cursor, int staffHeight)
        : m_pContext(context), m_nCursor(cursor), m_nStaffHeight(staffHeight)
    {
    }

    // `count` chords `step` units apart from x = `left`, their groups
    // numbered from `firstId`; the chords' offsets.
    std::vector<int> Write(int left, int step, int count, int firstId)
    {
        std::vector<int> chords;
        for (int c = 0; c < count; ++c) {
            const int member = c % kBeamGroup;
            const int x = left + c * step;
            const int position = member == 2 ? 128 + (c / kBeamGroup) % 6 + 1 : 128 + (c + member) % 8;
            const int id = firstId + c / kBeamGroup;
            chords.push_back(GetStaveHeader(m_pContext, m_nCursor)->m_nLastObject);
            add(OT_VRTE, box(x, 0, x + 24, m_nStaffHeight))[16] = 1;
            auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, box(x, -50, x + 24, 60)));
            stem->m_bValue = static_cast<std::uint8_t>(c % 3 == 0 ? 6 : 5);
            stem->m_bDots = static_cast<std::uint8_t>(c % 5 == 0 ? 1 : 0);
            stem->m_bShape = kStemUp | kStemBeamed | 0x10;
            const int beams = stem->m_bValue - 4;
            stem->m_bBeams = static_cast<std::uint8_t>((member > 0 ? beams << 4 : 0) |
                                                       (member < kBeamGroup - 1 ? beams : 0));
            std::uint8_t* group =
                add(member == 0 ? OT_BEAM : OT_BEAM_PART, box(x, -50, x + 74, -30));
            if (member == 0) {
                putWord(group + 16, id);
                group[18] = kBeamGroup;
                group[19] = 3;
            } else {
                putWord(group + 8, id);
                group[10] = kBeamGroup;
                group[11] = static_cast<std::uint8_t>(member);
            }
            std::uint8_t* note = add(OT_NOTE);
            note[9] = static_cast<std::uint8_t>(position);
            note[12] = static_cast<std::uint8_t>(c % 3 == 0 ? 128 : c % 3 == 1 ? 0 : 32);
            const int tieY = m_nStaffHeight + 10;
            if (member == 1) {
                note[11] = 0x80;
                curve(add(OT_TIEB), id, x + 20, x + step, tieY);
            } else if (member == 2) {
                note[11] = 0x08;
                curve(add(OT_TIE_END), id, x - step + 20, x, tieY);
            }
            if (member == 0)
                curve(add(OT_SLUR), id, x, x + 3 * step + 24, -70);
            else if (member == kBeamGroup - 1)
                curve(add(OT_SLUR_END), id, x - 3 * step, x + 24, -70);
        }
        return chords;
    }

private:
    static SRect box(int left, int top, int right, int bottom)
    {
        return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
    }
    static void putWord(std::uint8_t* at, int value)
    {
        const auto word = static_cast<std::int16_t>(value);
        std::memcpy(at, &word, 2);
    }
    std::uint8_t* add(int type, SRect rect = {})
    {
        GoToObject(m_pContext, m_nCursor, GetStaveHeader(m_pContext, m_nCursor)->m_nLastObject);
        std::uint8_t* record =
            NewObject(m_pContext, m_nCursor, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = rect;
        return record;
    }
    // A tie's or slur's group and its curve from x0 to x1, ends at y,
    // bowing 15 units up.
    static void curve(std::uint8_t* record, int id, int x0, int x1, int y)
    {
        putWord(record + 16, id);
        const int points[8] = {x0, y, x0 + 10, y - 15, x1 - 10, y - 15, x1, y};
        for (int n = 0; n < 8; ++n)
            putWord(record + 22 + 2 * n, points[n]);
        reinterpret_cast<VovObject*>(record)->m_rcBox = box(x0, y - 15, x1, y);
    }

    ScoreContext* m_pContext;
    int m_nCursor;
    int m_nStaffHeight;
};
