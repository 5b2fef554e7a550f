#pragma once
// A document with one A4 page at 300 units an inch for the recognition
// writers' benchmarks: the score made, one part and one page inserted,
// systems and staves added by the caller, then the part's master table of
// `stavesPerSystem` staves set and the page made current in cursor 0.

#include "support/recording_midi_link.h"

#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstdint>

struct BenchDocumentPage {
    RecordingMidiLink link;
    CEMFDoc doc;
    ScoreContext* context = nullptr;

    // The score with its part and an empty page; false when the score could
    // not be made.
    bool Start()
    {
        if (!doc.CreateScore())
            return false;
        context = doc.GetScore()->GetContext();
        context->m_Format.m_awWords[0] = 1;
        context->m_Format.m_awWords[6] = 2480;
        context->m_Format.m_awWords[7] = 3508;
        ResetCursor(context, 0);
        InsertScorePart(doc.GetHeader(), context, kSelectNext, "Part", "P");
        InsertPage(doc.GetHeader(), context, kSelectNext);
        return true;
    }

    // After the systems: the part's master table and the page in cursor 0.
    void Finish(int stavesPerSystem)
    {
        UnselectSystem(context, 0);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SystemStaffTable& master = context->m_aCursors[0].m_pScorePart->m_Master;
        master.m_nDefined = 1;
        master.m_nCount = static_cast<std::int16_t>(stavesPerSystem);
        for (int s = 0; s < stavesPerSystem; ++s)
            master.m_aEntries[s].m_bStaveSlot = static_cast<std::uint8_t>(s + 1);
        SelectThePage();
    }

    void SelectThePage()
    {
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
    }

    // The records of every stave of the page with the tag.
    int Count(const char* tag)
    {
        int count = 0;
        ResetCursor(context, kWorkCursor);
        SelectScorePart(context, kWorkCursor, 0);
        SelectPage(context, kWorkCursor, 0);
        for (int system = 0; SelectSystem(context, kWorkCursor, system) != 0; ++system)
            for (int stave = 0; SelectStave(context, kWorkCursor, stave) != 0; ++stave)
                for (std::uint8_t* o = FirstObject(context, kWorkCursor); o != nullptr;
                     o = NextObject(context, kWorkCursor))
                    count += HasTag(o, tag) ? 1 : 0;
        return count;
    }
};
