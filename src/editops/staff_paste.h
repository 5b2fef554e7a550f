#pragma once
// Staff content pasted from the score clipboard into the staves of a system.
// Nothing is copied byte for byte: every chord, note, rest and marking of a
// kind-1 block goes in again through the insertion operations at its placed
// point, so that the destination's chords, beams, ties and layout stay whole.
// Chords pasted at the x of an existing chord join it.

#include "editops/score_clipboard_walker.h"
#include "editops/score_paste_header.h"
#include "platform/service_slot.h"
#include "store/score_tree.h"
#include "store/srect.h"

#include <cstdint>
#include <functional>

// What a paste asks of the layers above the editing operations. Each works on
// cursor 0's stave; an empty one does nothing.
struct StaffPasteHooks {
    // The marked notes, written under `sourceClef` and `sourceKey`, are
    // spelled again under the stave's clefs and keys so that they sound as
    // before. Called only when the two clefs read notes differently.
    std::function<void(ScoreContext*, int sourceClef, int sourceKey)> m_Repitch;
    // Whether two pitched clefs place a note on different lines.
    std::function<bool(int sourceClef, int targetClef)> m_ClefsDiffer;
    // The marked chords laid out again, with the slurs over them.
    std::function<void(ScoreContext*)> m_CheckVoiceDurations;
    // The slur between its start and end records laid out above (-1) or
    // below (1) the notes.
    std::function<void(ScoreContext*, int start, int end, int side)> m_LayoutSlur;
};

// The hooks the program installs (empty ones until then).
platform::CServiceSlot<const StaffPasteHooks*>& StaffPasteHooksSlot();
const StaffPasteHooks& InstalledStaffPasteHooks();

// What a paste of staff content reports.
struct StaffPasteResult {
    bool m_bPasted = false;    // at least one block consumed records
    bool m_bRests = false;     // a whole-measure or multi-measure rest went in
    bool m_bRepitched = false; // notes were spelled for another clef
};

// Pastes one staff-content block into cursor 0's stave with the block's x 0
// at the page x `anchorX`; `styles` map the texts' styles. The number of
// block bytes consumed (its 10-byte head and its records, not the 16 closing
// zeros); -1 when cursor 0 is not on a stave.
int PasteStaffBlock(ScoreContext* context, const std::uint8_t* block,
                    const ClipboardStaffContent& content, int anchorX,
                    const ClipboardStyles& styles, StaffPasteResult& result);

// Pastes the block's staff contents, one a stave, into cursor 0's stave and
// the following staves of its system (the rest is cut at the system's last
// stave), then re-pitches notes that changed clef, links arpeggios across
// staves again, lays the voices out again and clears every mark. Cursor 0
// ends on its stave again. Nothing when cursor 0 is not on a stave.
StaffPasteResult PasteStaffContent(ScoreContext* context, const std::uint8_t* block,
                                   const ScoreClipboardLayout& layout, int anchorX,
                                   const ClipboardStyles& styles);

// The records' fields copied from a source record onto one an insertion
// made, keeping what the insertion computed for it (see the table in the
// source) and its own size and object mark.
void CopyRecordAttributes(int type, std::uint8_t* fresh, const std::uint8_t* source);
