#include "score_files.h"

#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

constexpr int kSystems = 2;
constexpr int kStaves = 2;
constexpr int kRecordKinds[] = {OT_VRTE, OT_STEM, OT_NOTE, OT_BARL};

} // namespace

bool WriteTestScore(const std::string& path, int pages)
{
    CEMFDoc doc;
    if (!doc.CreateScore())
        return false;
    ScoreHeader* header = doc.GetHeader();
    ScoreContext* context = doc.GetScore()->GetContext();
    context->m_Format.m_awWords[0] = 1;
    context->m_Format.m_awWords[6] = 2480;
    context->m_Format.m_awWords[7] = 3508;
    InsertScorePart(header, context, 0, "Piano", "Pno.");
    for (int page = 0; page < pages; ++page) {
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            InsertSystem(header, context, kSelectNext, {100, 100, 2380, 400});
            for (int t = 0; t < kStaves; ++t)
                InsertStave(context, kSelectNext, {100, 100, 2380, 200});
            for (int t = 0; t < kStaves; ++t) {
                UnselectStave(context, 0);
                SelectStave(context, 0, t);
                for (const int kind : kRecordKinds) {
                    // A new stave's iteration stands past its end record; the
                    // first attempt brings it back to the start.
                    const int last = GetStaveHeader(context, 0)->m_nLastObject;
                    if (GoToObject(context, 0, last) < 0)
                        GoToObject(context, 0, last);
                    NewObject(context, 0, g_VovObjTypes[kind].m_bSize, kind);
                }
            }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    ResetCursor(context, 0);
    return doc.DoSave(path, true);
}
