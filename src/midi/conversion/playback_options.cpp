/*
 * Keeps the conversion's options and mode flags in one file-local record, with plain functions to
 * read and change them. The four option setters share one helper, which stores 0 or 1 and asks for
 * a rebuild only on a real change. The mode flags are bools whose setters start no conversion, so
 * whoever switches one must also see to the conversion that is to use it.
 */
#include "midi/conversion/playback_options.h"

#include "store/midi_link.h"

namespace
{

struct PlaybackOptions {
    int lockToTimeSig = 1;
    int graceBeforeBeat = 1;
    int swing = 0;
    int trillsUp = 1;
    bool syncOff = false;
    bool plainNotes = false;
    bool voiceRepair = false;
    bool voiceOverflow = false;
};

PlaybackOptions g_Options;

int setOption(int& option, int value, ScoreContext* context, int cursor, int textId)
{
    // Any nonzero value counts as 1, so a 5 given to an option that is already 1 compares equal
    // and costs no rebuild.
    const int stored = value != 0 ? 1 : 0;
    if (stored == option)
        return 0;
    // Stored before the rebuild, because the conversion reads the option back through its getter
    // while it runs.
    option = stored;
    if (context == nullptr)
        return 0;
    IMidiLink* link = GetMidiLink();
    return link != nullptr ? link->RebuildMidi(context, cursor, textId) : 0;
}

} // namespace

int SetLockToTimeSigOption(int value, ScoreContext* context, int cursor, int textId)
{
    return setOption(g_Options.lockToTimeSig, value, context, cursor, textId);
}

int GetLockToTimeSigOption()
{
    return g_Options.lockToTimeSig;
}

int SetGraceNoteTimingOption(int value, ScoreContext* context, int cursor, int textId)
{
    return setOption(g_Options.graceBeforeBeat, value, context, cursor, textId);
}

int GetGraceNoteTimingOption()
{
    return g_Options.graceBeforeBeat;
}

int SetSwingOption(int value, ScoreContext* context, int cursor, int textId)
{
    return setOption(g_Options.swing, value, context, cursor, textId);
}

int GetSwingOption()
{
    return g_Options.swing;
}

int SetTrillOption(int value, ScoreContext* context, int cursor, int textId)
{
    return setOption(g_Options.trillsUp, value, context, cursor, textId);
}

int GetTrillOption()
{
    return g_Options.trillsUp;
}

void SetSyncOffMode()
{
    g_Options.syncOff = true;
}

void ClearSyncOffMode()
{
    g_Options.syncOff = false;
}

bool GetSyncOffMode()
{
    return g_Options.syncOff;
}

void SetPlainNotesMode()
{
    g_Options.plainNotes = true;
}

void ClearPlainNotesMode()
{
    g_Options.plainNotes = false;
}

bool GetPlainNotesMode()
{
    return g_Options.plainNotes;
}

void SetVoiceRepairMode()
{
    g_Options.voiceRepair = true;
}

void ClearVoiceRepairMode()
{
    g_Options.voiceRepair = false;
}

bool GetVoiceRepairMode()
{
    return g_Options.voiceRepair;
}

void RaiseVoiceOverflow()
{
    g_Options.voiceOverflow = true;
}

bool GetVoiceOverflow()
{
    return g_Options.voiceOverflow;
}

void ResetVoiceOverflow()
{
    g_Options.voiceOverflow = false;
}
