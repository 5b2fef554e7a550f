#pragma once
// The top of the score-to-MIDI conversion: the bound MIDI document
// regenerated from the whole score, and the walks over score parts, pages,
// systems and staves linked by glissandos that partial conversions run.
// Every function takes a score context (null: the active version of the
// current score) and a cursor 0..3 of it; the walks also take the
// conversion state of that score (conversion_state.h), which the whole
// score's rebuilds find themselves. Results are 1 for success, 0 for
// failure or while sync is off (playback_options.h). UI thread only.

#include "store/score_tree.h"

#include <memory>
#include <string>

class CFileBusyScope;

// Marks the document of a score busy while a conversion walks it: a step
// that shows a message or pumps events lets the program's own events run,
// and the document then refuses commands, auto-save waits and an end
// request waits for the walk. Nothing for a score no document holds.
class CConversionBusy
{
public:
    explicit CConversionBusy(ScoreContext* context);
    ~CConversionBusy();
    CConversionBusy(const CConversionBusy&) = delete;
    CConversionBusy& operator=(const CConversionBusy&) = delete;

private:
    std::unique_ptr<CFileBusyScope> m_pBusy;
};

struct ConversionState;
struct ScoreContext;

// The MIDI document regenerated from the whole score; `textId` is the
// progress text (0: string 256) shown for a score of 20 staves or more.
int RebuildMidi(ScoreContext* context, int cursor, int textId);
// The same for the MIDI document's Refresh MIDI command: the iteration of
// the cursor's staves is kept, the initial tempo is left to a tempo
// controller that holds points.
int RebuildMidiKeepCursor(ScoreContext* context, int cursor);
// Every page of one score part, every system of one page, every staff of
// one system. An out-of-date MIDI document is refreshed whole instead (1).
int RebuildMidiScorePart(ConversionState& state, ScoreContext* context, int cursor, int scorePart);
int RebuildMidiPage(ConversionState& state, ScoreContext* context, int cursor, int page,
                    int scorePart);
int RefreshMidiSystem(ConversionState& state, ScoreContext* context, int cursor, int system,
                      int page, int scorePart);

// The staves linked to `position` through glissandos that cross systems,
// converted in score order: mode 0 those up to the position, 2 those from it
// on (both nothing for an unlinked position), 1 all of them. 0 when the
// position does not exist or a conversion failed.
enum LinkedRangeMode { kLinkedUpTo = 0, kLinkedAll = 1, kLinkedFrom = 2 };
int RefreshMidiLinkedRange(ConversionState& state, ScoreContext* context, int cursor,
                           ScorePos position, int mode);

// Copies a track's new name into part `part` of score part `scorePart`
// (at most 127 characters); the cursor's position is kept. Nothing while
// sync is off.
int SetPartNameFromTrack(ScoreContext* context, int cursor, int scorePart, int part,
                         const std::string& name);

// The number of staves of all systems of all score parts (a progress
// range); the cursor's position is kept.
int EngineCb_SumMeasures(ScoreContext* context, int cursor);
