/*
 * Fills the callbacks of StaffPasteHooks with lambdas that capture nothing, so the hooks own no
 * state. The ones that touch the score first look up the CScore of the context they are given and
 * do nothing when there is none; the clef comparison needs no score.
 */
#include "transposition/staff_paste_hooks.h"

#include "layout/note_column_layout.h"
#include "layout/slur_layout.h"
#include "notation_tools/stem_commands.h"
#include "transposition/paste_respelling.h"
#include "transposition/transpose_pitch.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

StaffPasteHooks MakeStaffPasteHooks()
{
    StaffPasteHooks hooks;
    // Two clefs read a note differently when their offsets from the treble
    // clef differ: the listed pairs, and also bass against alto or tenor.
    hooks.m_ClefsDiffer = [](int source, int target) {
        return ClefOffset(source) != ClefOffset(target);
    };
    hooks.m_Repitch = [](ScoreContext* context, int clef, int key) {
        if (CScore* score = GetScoreOfContext(context)) {
            // Fields not set here keep their defaults: the notes are spelled again, but none is
            // moved by octaves towards the staff and no stem is turned.
            PasteRespelling respelling;
            respelling.nSourceClef = clef;
            respelling.nSourceKey = key;
            RespellPastedNotes(*score, respelling);
        }
    };
    hooks.m_CheckVoiceDurations = [](ScoreContext* context) {
        if (CScore* score = GetScoreOfContext(context))
            CheckVoiceDurations(*score, false, kColumnRelayout);
    };
    hooks.m_LayoutSlur = [](ScoreContext* context, int start, int end, int side) {
        if (CScore* score = GetScoreOfContext(context))
            LayoutSlur(*score, start, end, side, nullptr, nullptr);
    };
    return hooks;
}
