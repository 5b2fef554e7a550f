#pragma once
// The score the score-file benchmarks share: a document's score of `pages`
// pages of `systems` systems of `staves` staves, each stave holding
// `records` records (chords, stems, notes, beams and barlines in turn).

#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

struct VovBenchShape {
    int pages = 64;
    int systems = 4;
    int staves = 4;
    int records = 60;
};

// Appends `records` records (chords, stems, notes, beams and barlines in
// turn) at the end of the stave selected in cursor `cursor`.
inline void AppendBenchRecords(ScoreContext* context, int cursor, int records)
{
    const int kinds[] = {OT_VRTE, OT_STEM, OT_NOTE, OT_NOTE, OT_BEAM, OT_BARL};
    for (int r = 0; r < records; ++r) {
        // A new stave's iteration stands past its end record; the first
        // attempt brings it back to the start.
        const int last = GetStaveHeader(context, cursor)->m_nLastObject;
        if (GoToObject(context, cursor, last) < 0)
            GoToObject(context, cursor, last);
        NewObject(context, cursor, g_VovObjTypes[kinds[r % 6]].m_bSize, kinds[r % 6]);
    }
}

// The document's new score, empty, with a defined A4 page format at 300
// units an inch; its version.
inline ScoreContext* StartVovBenchScore(CEMFDoc& doc)
{
    doc.CreateScore();
    ScoreContext* context = doc.GetScore()->GetContext();
    context->m_Format.m_awWords[0] = 1;
    context->m_Format.m_awWords[6] = 2480;
    context->m_Format.m_awWords[7] = 3508;
    return context;
}

inline void BuildVovBenchScore(CEMFDoc& doc, const VovBenchShape& shape)
{
    ScoreContext* context = StartVovBenchScore(doc);
    ScoreHeader* header = doc.GetHeader();
    for (int g = 0; g < shape.pages; ++g) {
        // A score part holds at most 64 pages; larger scores take more parts.
        if (g % kMaxPages == 0) {
            UnselectScorePart(context, 0);
            InsertScorePart(header, context, 0, "Part", "P");
        }
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < shape.systems; ++s) {
            InsertSystem(header, context, kSelectNext, {100, 100, 2380, 400});
            for (int t = 0; t < shape.staves; ++t)
                InsertStave(context, kSelectNext, {100, 100, 2380, 200});
            for (int t = 0; t < shape.staves; ++t) {
                UnselectStave(context, 0);
                SelectStave(context, 0, t);
                AppendBenchRecords(context, 0, shape.records);
            }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    ResetCursor(context, 0);
}
