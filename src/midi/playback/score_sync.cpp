// A bound MIDI document and its score: the voice tracks of the score parts,
// and the settings the MIDI side writes back into the score through the
// store. Each operation does nothing without a bound score.

#include "midi/playback/bound_score.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/playback/midi_controls.h"
#include "midi/sequence/measure_event.h"
#include "store/midi_channels.h"
#include "store/midi_solo.h"
#include "store/object_stream.h"
#include "store/part_midi.h"
#include "store/part_midi_reads.h"
#include "store/part_names.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/voice_colours.h"
#include "store/vov_object.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace
{

// Track display names go into the score's part names cut to this length.
constexpr int kTrackNameLength = 40;
// The velocity byte of a "not~" record.
constexpr int kNoteVelocityByte = 13;
// The colour modes of the console and the colours each offers.
constexpr int kStandaloneColorMode = 3;
// Lies outside 0..3, the values the two view option bits can hold, so it cannot be mistaken for
// one of them.
constexpr int kVoiceColorMode = 5;
constexpr int kPartColorMode = 2;
constexpr int kPaletteColours = 16;
constexpr int kVoiceColours = 4;
// The voice count of a part is one byte.
constexpr int kMaxVoiceTrack = 254;

} // namespace

// ---- Voice tracks -------------------------------------------------------------------

int CMidDoc::GetVoiceTrack(int part, int voice)
{
    // A negative voice asks for the track of the part itself: part 3 gives -3, which
    // TrackToPartVoice turns back into part 3.
    if (voice < 0)
        return part < 0 ? 0 : -part;
    // The counts hold 32 score parts of one byte each: a score part beyond
    // them or a voice the count cannot hold has no voice track.
    if (part < 0 || part >= kVoiceTrackParts || voice > kMaxVoiceTrack)
        return CMidiSequence::kNoTrack;
    // Asking for a voice can raise its part's count, which moves the voice tracks of the later
    // parts up. Track numbers therefore hold only while the counts before them stand still. Voice
    // 254 gives 255, the most a byte takes.
    auto& count = m_abPartVoiceCounts[static_cast<std::size_t>(part)];
    count = std::max<std::uint8_t>(count, static_cast<std::uint8_t>(voice + 1));
    int track = voice + 1;
    // Voice tracks count from 1 through the parts: with counts of 2 and 3 before it, voice 1 of
    // part 2 is track 2 + 2 + 3 = 7.
    for (int before = 0; before < part; ++before)
        track += m_abPartVoiceCounts[static_cast<std::size_t>(before)];
    return track;
}

void CMidDoc::TrackToPartVoice(int track, int& part, int& voice) const
{
    if (track <= 0) {
        part = -track;
        voice = 0;
        return;
    }
    // Undoes the sum of GetVoiceTrack: with counts 2, 3 and 4, track 7 loses 2 and then 3, and the
    // remaining 2 is voice 1 of part 2.
    int remaining = track;
    part = 0;
    while (part < kVoiceTrackParts) {
        const int count = m_abPartVoiceCounts[static_cast<std::size_t>(part)];
        // A part with a count of 0 ends the walk and takes what remains. If no part does, part
        // comes out as kVoiceTrackParts, which callers must test before using it as a score part.
        if (count == 0 || count >= remaining)
            break;
        remaining -= count;
        ++part;
    }
    voice = remaining - 1;
}

// ---- Writing into the score -----------------------------------------------------------

bool CMidDoc::SelectWorkScorePart(int part) const
{
    if (m_pBoundContext == nullptr)
        return false;
    if (GetScorePartIndex(m_pBoundContext, kWorkCursor) == part)
        return true;
    // The low 16 bits of the result tell the type selected; anything but a score part counts as
    // failure.
    return (SelectScorePart(m_pBoundContext, kWorkCursor, part) & 0xFFFF) == SL_SCOREPART;
}

void CMidDoc::ApplyVoiceSettingsToScore(int colourIndex, int scorePart, int part, int voice,
                                        std::int32_t colour, const char* name, int port,
                                        int channel, int program, int flag5, int reserve,
                                        int volume, int pan, int value9, int inUse,
                                        bool markModified)
{
    // Each argument has its own value for "leave as it is": -1 for colour, null for name, negative
    // for port and channel, 0x7F for pan and value9, and 0xFF for the others from program to
    // inUse.
    ScoreContext* context = m_pBoundContext;
    if (context == nullptr)
        return;
    const CCurrentScoreScope current(m_pBoundHeader);
    if (!SelectWorkScorePart(scorePart))
        return;
    bool changed = false;
    // The colours lie in a table outside the score context. Comparing before storing keeps an
    // equal colour from counting as a change, and an index outside the table is ignored.
    if (colour != -1 && colourIndex >= 0 && colourIndex < kVoiceColourCount) {
        changed = changed || g_VoiceColours[colourIndex] != static_cast<std::uint32_t>(colour);
        g_VoiceColours[colourIndex] = static_cast<std::uint32_t>(colour);
    }
    // The call stands before the "or", so an earlier change cannot skip it.
    if (name != nullptr)
        changed = SetPartNames(context, kWorkCursor, part, name, nullptr) != 0 || changed;

    // Port and channel are set as a pair, so the score's own value fills in for the one not given:
    // port -1 with channel 9 keeps the score's port.
    int scorePort = 0;
    int scoreChannel = 0;
    GetVoiceMidiChannel(context, kWorkCursor, part, voice, &scorePort, &scoreChannel);
    const int newPort = port < 0 ? scorePort : port;
    const int newChannel = channel < 0 ? scoreChannel : channel;
    bool channelChanged = false;
    if (newPort != scorePort || newChannel != scoreChannel) {
        channelChanged =
            SetVoiceMidiChannel(context, kWorkCursor, part, voice, newPort, newChannel, 0) != 0;
        changed = changed || channelChanged;
    }
    // The setter runs while the arguments are evaluated, so it takes effect even when changed is
    // already true.
    const auto apply = [&](bool given, int result) { changed = (given && result != 0) || changed; };
    if (program != 0xFF)
        apply(true, SetVoiceProgram(context, kWorkCursor, part, voice, program));
    if (flag5 != 0xFF)
        apply(true, SetVoiceFlag5(context, kWorkCursor, part, voice, flag5));
    if (reserve != 0xFF)
        apply(true, ReserveVoiceChannel(context, kWorkCursor, part, voice, reserve));
    if (volume != 0xFF)
        apply(true, SetVoiceVolume(context, kWorkCursor, part, voice, volume));
    if (pan != 0x7F)
        apply(true, SetVoicePan(context, kWorkCursor, part, voice, pan));
    if (value9 != 0x7F)
        apply(true, SetVoiceValue9(context, kWorkCursor, part, voice, value9));
    if (inUse != 0xFF)
        apply(true, SetVoicesInUse(context, kWorkCursor, part, voice, inUse));

    // The caller can hold back the modified flag; the console refresh below does not depend on
    // that.
    if (markModified && changed && m_pBoundScore != nullptr)
        m_pBoundScore->SetModifiedFlag(true);
    if (channelChanged)
        RefreshConsoleKey(kNoKey, 2, 14);
}

void CMidDoc::VoiceColoursChanged()
{
    // The score's views and this document's views both draw with these colours, so both are told.
    if (m_pBoundScore != nullptr)
        m_pBoundScore->UpdateAllViews();
    UpdateAllViews(nullptr, 0, nullptr);
}

int CMidDoc::GetTrackVoiceFlags(int track) const
{
    // The result 0 also stands for no bound score and for a score part that cannot be selected.
    if (m_pBoundContext == nullptr)
        return 0;
    int scorePart = 0;
    int voice = 0;
    TrackToPartVoice(track, scorePart, voice);
    const CCurrentScoreScope current(m_pBoundHeader);
    if (!SelectWorkScorePart(scorePart))
        return 0;
    return GetVoiceMidiFlags(m_pBoundContext, kWorkCursor, 0, voice);
}

void CMidDoc::SyncPortVolumesToScore()
{
    ScoreContext* context = m_pBoundContext;
    if (context == nullptr)
        return;
    const CCurrentScoreScope current(m_pBoundHeader);
    const MidiOutputTable& table = GetOutputDeviceTable();
    const std::uint8_t mask = GetOutputMaskByte();
    bool changed = false;
    // The mask is one byte, so ports from 8 on have no bit in it.
    for (int port = 0; port < table.nCount && port < 8; ++port) {
        if (!((mask >> port) & 1))
            continue;
        const MidiOutputRow& row = table.aRows[static_cast<std::size_t>(port)];
        // The score keeps one volume for a port, so the louder side is taken: 80 and 60 give 80.
        const int volume = std::max(row.bLeftVolume, row.bRightVolume);
        if (GetPortVolume(context, port) != volume) {
            SetPortVolume(context, port, volume);
            changed = true;
        }
    }
    // The general transposition goes along with the volumes, and is likewise written only when it
    // differs, so an unchanged score is not marked modified.
    if (GetScoreTransposition(context) != m_nGeneralTransposition) {
        SetScoreTransposition(context, m_nGeneralTransposition);
        changed = true;
    }
    if (changed && m_pBoundScore != nullptr)
        m_pBoundScore->SetModifiedFlag(true);
}

void CMidDoc::UpdateVovNoteFromEvent(const CMidiEvent& event)
{
    ScoreContext* context = m_pBoundContext;
    // The parent measure event supplies the keys that locate the note; an event without such a
    // parent cannot be found in the score.
    const CVoiceEvent* measure = AsMeasureEvent(event.GetParent());
    if (context == nullptr || measure == nullptr)
        return;
    const CCurrentScoreScope current(m_pBoundHeader);
    CursorMark mark{};
    // The work cursor is shared with the other methods here, so its place is saved and put back
    // whether or not the note is found.
    SaveCursor(context, kWorkCursor, mark);
    // The steps go from the outer level to the inner one, and the first that fails ends the search
    // with nothing written.
    if ((SelectScorePart(context, kWorkCursor, measure->GetKeyScorePart()) & 0xFFFF) != 0 &&
        (SelectPage(context, kWorkCursor, measure->GetKeyPage()) & 0xFFFF) != 0 &&
        (SelectSystem(context, kWorkCursor, measure->GetKeySystem()) & 0xFFFF) != 0 &&
        (SelectStave(context, kWorkCursor, measure->GetKeyStaff()) & 0xFFFF) != 0 &&
        GoToObject(context, kWorkCursor, event.GetBar()) != 0) {
        std::uint8_t* note = GetCurrentObject(context, kWorkCursor);
        // The velocity byte has its meaning in a note record alone, so the type is tested before
        // the write.
        if (note != nullptr && GetObjectType(note) == OT_NOTE)
            note[kNoteVelocityByte] = static_cast<std::uint8_t>(event.GetVelocity());
    }
    RestoreCursor(context, kWorkCursor, mark);
}

int CMidDoc::GetTrackPartVoice(int track, std::uint8_t& voice)
{
    if (m_pBoundContext == nullptr)
        return 0;
    int scorePart = 0;
    int part = 0;
    // The voice number found within the score part serves here as the index of a part in it.
    TrackToPartVoice(track, scorePart, part);
    const CCurrentScoreScope current(m_pBoundHeader);
    if (scorePart >= kVoiceTrackParts || !SelectWorkScorePart(scorePart))
        return 0;
    // The voice goes in as well as out: its value is handed to the store, and it is replaced only
    // when the method returns 1.
    int single = voice;
    if (GetPartSingleVoice(m_pBoundContext, kWorkCursor, part, &single) == 0)
        return 0;
    voice = static_cast<std::uint8_t>(single);
    return 1;
}

int CMidDoc::QueryTrackStaff(int slot, std::uint8_t& staff)
{
    return GetTrackPartVoice(slot, staff);
}

void CMidDoc::SetScoreTempo(int bpm)
{
    if (m_pBoundContext == nullptr || m_pBoundScore == nullptr)
        return;
    // The sign of the stored tempo is kept: with a negative one, 120 is passed on as -120.
    m_pBoundScore->SetTempo(m_pBoundContext->m_nTempo < 0 ? -bpm : bpm);
}

void CMidDoc::PushTrackNameToVov(int track)
{
    if (m_pBoundContext == nullptr)
        return;
    const CMidiTrack* source = nullptr;
    // A slot outside the sequence throws, and is treated like a slot without a track: the score
    // keeps its name.
    try {
        source = GetSequence().GetTrackBySlot(track);
    } catch (const std::out_of_range&) {
        return;
    }
    if (source == nullptr)
        return;
    // The extra byte holds the closing zero.
    std::array<char, kTrackNameLength + 1> name{};
    source->GetDisplayName(name.data(), static_cast<int>(name.size()), 4);
    int scorePart = 0;
    int part = 0;
    TrackToPartVoice(track, scorePart, part);
    const CCurrentScoreScope current(m_pBoundHeader);
    if (scorePart < kVoiceTrackParts && SelectWorkScorePart(scorePart))
        SetPartNames(m_pBoundContext, kWorkCursor, part, name.data(), nullptr);
}

// ---- Reading from the score -----------------------------------------------------------

int CMidDoc::GetColorMode() const
{
    if (m_pBoundScore == nullptr)
        return kStandaloneColorMode;
    // The low two bits choose the mode: 0 becomes kVoiceColorMode, while 1 to 3 are returned as
    // they are.
    const int mode = m_pBoundScore->GetViewOptions() & 3;
    return mode == 0 ? kVoiceColorMode : mode;
}

int CMidDoc::GetColourCount() const
{
    if (m_pBoundContext == nullptr)
        return kPaletteColours;
    switch (GetColorMode()) {
    case kPartColorMode: {
        // Here the count is the number of parts in the score part at the work cursor, or 0 when
        // none is selected.
        const ScoreCursor* cursor = GetScoreCursor(m_pBoundContext, kWorkCursor);
        return cursor != nullptr && cursor->m_pScorePart != nullptr
                   ? cursor->m_pScorePart->m_Master.m_nCount
                   : 0;
    }
    case kVoiceColorMode:
        return kVoiceColours;
    default:
        return kPaletteColours;
    }
}

std::int32_t CMidDoc::GetVovVoiceColor(int index) const
{
    // The -1 is also what ApplyVoiceSettingsToScore takes as "no colour".
    if (index < 0)
        return -1;
    // Indexes past the table wrap round, so kVoiceColourCount gives the first colour again.
    return static_cast<std::int32_t>(g_VoiceColours[index % kVoiceColourCount]);
}

std::uint32_t CMidDoc::GetScoreVoiceColor(int voice)
{
    return static_cast<std::uint32_t>(GetVovVoiceColor(voice));
}

int CMidDoc::GetPartTransposition(int part) const
{
    if (m_pBoundContext == nullptr)
        return 0;
    // The part is looked up in the score part where the work cursor stands; nothing is selected
    // here, so the caller's earlier selection decides the answer.
    const ScoreCursor* cursor = GetScoreCursor(m_pBoundContext, kWorkCursor);
    if (cursor == nullptr || cursor->m_pScorePart == nullptr || part < 0 ||
        part >= cursor->m_pScorePart->m_Master.m_nCount)
        return 0;
    // Voice 0 speaks for the whole part, and a failed read counts as no transposition.
    VoiceInfo info{};
    return GetVoiceInfo(m_pBoundContext, kWorkCursor, part, 0, &info) != 0 ? info.m_nTransposition
                                                                           : 0;
}
