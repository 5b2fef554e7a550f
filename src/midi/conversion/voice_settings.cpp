/*
 * Pushes track names and output settings of the score's voices into its MIDI document.
 * SyncMidiVoiceSettings sends the device settings, then moves the cursor through score parts,
 * pages, systems and staves, names the track of each staff and leaves its voices to
 * SyncStaffVoiceChannels. That function finds its staff through the cursor, so a stave must be
 * selected before the call. It can also change the score: a voice that lacks a port or channel may
 * be given a pair, which is stored there before it is sent.
 */
#include "midi/conversion/voice_settings.h"

#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_voice_events.h"
#include "store/midi_channels.h"
#include "store/midi_link.h"
#include "store/midi_ports.h"
#include "store/part_midi_reads.h"
#include "store/part_names.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_block.h"

namespace
{

constexpr int kNoPair = 255;        // port or channel not assigned
constexpr int kDefaultVolume = 100; // of a voice that cannot be read

// Null when the system has no staff table or the cursor's stave index falls outside it; the caller
// has to test for this.
const StaffEntry* staffEntryOf(ScoreContext* context, int cursor)
{
    const SystemStaffTable* table = GetStaffTable(context, cursor);
    const int stave = GetStaveIndex(context, cursor);
    if (table == nullptr || stave < 0 || stave >= table->m_nCount)
        return nullptr;
    return &table->m_aEntries[stave];
}

} // namespace

int SyncStaffVoiceChannels(ScoreContext* context, int cursor, int setVolume)
{
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    const StaffEntry* entry = staffEntryOf(context, cursor);
    if (GetCursorLevel(context, cursor) < SL_SYSTEM || stave == nullptr || entry == nullptr)
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    const int templates = context->m_Templates.Count();
    // Without templates there is nothing to send, and the modulo in the loop below would divide by
    // zero.
    if (templates == 0)
        return 1;
    const int scorePart = GetScorePartIndex(context, cursor);
    const int staffId = GetCurrentStaffId(context, cursor);
    const int part = entry->m_bPart;
    for (int voice = 0; voice < kVoicesPerPart; ++voice) {
        // The modulo keeps a stored index within the templates that exist: 5 with 4 templates
        // becomes 1.
        const int templateIndex = entry->m_abVoiceTemplates[voice] % templates;
        MidiLinkAddVoicePort(header, context, scorePart, staffId, static_cast<std::uint8_t>(voice),
                             static_cast<std::uint8_t>(templateIndex));
        VoiceInfo info{};
        if (GetVoiceInfo(context, cursor, part, voice, &info) == 0)
            continue;
        int port = info.m_nPort;
        int channel = info.m_nChannel;
        // One missing half is enough to replace the whole pair, but only for a voice with a
        // nonzero stem entry. The port is mapped to an enabled device first, so the mapped number
        // is the one stored in the score.
        if ((port == kNoPair || channel == kNoPair) && stave->m_anVoiceStems[voice] != 0) {
            NextFreeMidiChannel(context, &port, &channel);
            port = OutputPortToDevice(GetEnabledOutputMask(), port);
            SetVoiceMidiChannel(context, cursor, part, voice, port, channel, 0);
        } else if (port != kNoPair) {
            port = OutputPortToDevice(GetEnabledOutputMask(), port);
        }
        // A voice that still has no full pair, such as one with no stem entry, keeps the voice
        // port added above but gets no output settings.
        if (port == kNoPair || channel == kNoPair)
            continue;
        VoiceOutput output;
        output.bFirst = static_cast<std::uint8_t>(voice);
        output.bSecond = static_cast<std::uint8_t>(templateIndex);
        const char* name = nullptr;
        GetPartNames(context, cursor, part, &name, nullptr);
        output.strInstrument = name != nullptr ? name : "";
        output.nProgram = info.m_nProgram;
        output.nChannel = channel;
        output.nPort = port;
        output.nPan = info.m_nPan;
        output.nVolume = info.m_nVolume;
        output.bMute = info.m_nMuted != 0;
        output.bSolo = info.m_nSolo != 0;
        output.bSetVolume = setVolume != 0;
        MidiLinkSetVoiceOutput(header, context, scorePart, staffId, output);
    }
    return 1;
}

int SyncMidiVoiceSettings(ScoreContext* context, int cursor, int setVolume)
{
    if (context == nullptr)
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    MidiLinkSendDeviceSettings(header, context, context->m_Midi.m_abPortBytes,
                               context->m_Midi.m_bExtra);
    // The walk below moves the cursor, so its place is kept here and put back after the last score
    // part.
    CursorMark place{};
    SaveCursor(context, cursor, place);
    const bool templatesInUse = context->m_Templates.Count() > 0;
    ResetCursor(context, cursor);
    for (int scorePart = 0; SelectScorePart(context, cursor, scorePart) != 0; ++scorePart) {
        for (int page = 0; SelectPage(context, cursor, page) != 0; ++page) {
            for (int system = 0; SelectSystem(context, cursor, system) != 0; ++system) {
                const SystemStaffTable* table = GetStaffTable(context, cursor);
                const int staves = GetStaveCount(context, cursor);
                // The same n indexes the table and selects the stave, so it has to stay below both
                // counts.
                for (int n = 0; table != nullptr && n < table->m_nCount && n < staves; ++n) {
                    const StaffEntry& entry = table->m_aEntries[n];
                    const char* name = nullptr;
                    GetPartNames(context, cursor, entry.m_bPart, &name, nullptr);
                    const int staffId = StaffIdOfEntry(entry, n);
                    MidiLinkSetTrackName(header, context, scorePart, staffId,
                                         name != nullptr ? name : "", false);
                    // The track name above is set even when there are no templates. The stave must
                    // be selected before the call, which reads its staff from the cursor.
                    if (templatesInUse && SelectStave(context, cursor, n) != 0)
                        SyncStaffVoiceChannels(context, cursor, setVolume);
                }
            }
        }
        // Runs once for each score part after its pages, with kPartTrackStaff in place of a staff
        // id.
        MidiLinkEnsureVoiceTrack(header, context, scorePart, kPartTrackStaff);
    }
    RestoreCursor(context, cursor, place);
    return 1;
}
