/*
 * Passes timer messages to the current MIDI document's handlers and tells the score view what a
 * played event shows. Dispatch turns away nested event messages by the busy flag, finds the
 * document and switches on the message. A taken event goes through PostPlayedEvent first, whose
 * result decides whether OnTimerTakenEvent follows.
 */
#include "app/timer_messages.h"

#include "app/app_seams.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_track.h"
#include "platform/message_target.h"


namespace
{

// The view message for a played event; 0 for an event the view does not
// show.
std::uint32_t displayMessageOf(CMidiEvent& event)
{
    // A note with pitch 0 gets the linked messages, the same ones a span's start and end get.
    if (event.IsNoteOn())
        return event.GetPitch() != 0 ? kMsgNoteOn : kMsgLinkedOn;
    if (event.IsNoteOff())
        return event.GetPitch() != 0 ? kMsgNoteOff : kMsgLinkedOff;
    if (event.IsSpanStart())
        return kMsgLinkedOn;
    if (event.IsSpanEnd())
        return kMsgLinkedOff;
    const CMetaEvent* meta = AsMetaEvent(&event);
    if (meta != nullptr && meta->GetType() == kMetaLyric)
        return kMsgLyricPlayed;
    return 0;
}

// Holds the flag while a handler runs.
class CBusyScope
{
public:
    // The flag is cleared at the end, not restored, so scopes on one flag must not nest; Dispatch
    // returns before it would make a second.
    explicit CBusyScope(bool& flag) : m_bFlag(flag) { m_bFlag = true; }
    ~CBusyScope() { m_bFlag = false; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    bool& m_bFlag;
};

} // namespace

bool PostPlayedEvent(CMidDoc& doc, platform::IMessageTarget* view, std::uint32_t value,
                     std::int32_t key)
{
    if (view == nullptr)
        return true;
    // Tested before the key is split: -1 would give slot -1, and the false returned for it would
    // skip the refill.
    if (key == -1) {
        view->Post(kMsgFlushPlayed, 0, doc.m_nLastDisplayKey);
        return true;
    }
    const CMidiSequence& song = doc.GetSequence();
    // Key 0x02000005 means slot 2, handle 5; bits 16 to 23 are not read.
    const int slot = key >> 24;
    if (slot < 0 || slot >= song.GetTrackCount() || slot >= song.GetTrackArraySize())
        return false;
    CMidiTrack* track = song.GetTrackBySlot(slot);
    if (track == nullptr)
        return false;
    CMidiEvent* event = track->EventAt(static_cast<std::uint16_t>(key & 0xFFFF));
    // Nothing to show still returns true, so that the caller goes on to OnTimerTakenEvent.
    if (event == nullptr)
        return true;
    const std::uint32_t message = displayMessageOf(*event);
    if (message == 0 || !doc.AreDisplayMessagesOn())
        return true;
    // The offset of the notation record the event stands for: its own link
    // offset and those of its parents.
    const auto offset = static_cast<std::uint16_t>(event->GetBar());
    if (offset == 0)
        return true;
    const CMidiEvent& parent = event->GetParent() != nullptr ? *event->GetParent() : *event;
    int scorePart = 0;
    int voice = 0;
    doc.TrackToPartVoice(slot, scorePart, voice);
    // Part 1, page 2, system 3, staff 4 pack to 0x01020304; the masks keep a larger or negative
    // number out of its neighbours' bytes.
    const auto position = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(scorePart & 0xFF) << 24 |
        static_cast<std::uint32_t>(parent.GetKeyPage() & 0xFF) << 16 |
        static_cast<std::uint32_t>(parent.GetKeySystem() & 0xFF) << 8 |
        static_cast<std::uint32_t>(parent.GetKeyStaff() & 0xFF));
    doc.m_nLastDisplayKey = position;
    std::int32_t second = position;
    // Only the low three bits of the value survive the shift: 1 adds 0x20000000. They share the
    // part's byte, so the position saved for the flush is the one without them.
    if (message == kMsgLyricPlayed)
        second = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) | value << 29);
    view->Post(message, offset, second);
    doc.OnDisplayMessageSent();
    return true;
}

int CTimerMessageRouter::Dispatch(std::uint32_t message, std::uint32_t wParam,
                                  std::int32_t lParam)
{
    // The busy test precedes the document lookup, so a nested message returns 0 even when no
    // document is current.
    const bool guarded =
        message == kMsgTakenEvent || message == kMsgRingLow || message == kMsgPeriod;
    if (guarded && m_bBusy)
        return 0;
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return 1;
    IMidiDocumentHandlers& handlers = MidiDocumentHandlers();
    switch (message) {
    case kMsgPlayPosition:
        handlers.SetPlayPosition(*doc, static_cast<std::int32_t>(wParam), lParam);
        break;
    case kMsgTakenEvent: {
        const CBusyScope busy(m_bBusy);
        if (PostPlayedEvent(*doc, handlers.PlaybackView(*doc), wParam, lParam))
            handlers.OnTimerTakenEvent(*doc, 0);
        break;
    }
    case kMsgRingLow: {
        const CBusyScope busy(m_bBusy);
        handlers.OnTimerTakenEvent(*doc, 1);
        break;
    }
    case kMsgPeriod:
        break;
    case kMsgPlayTime:
        handlers.SetPlayTime(*doc, lParam);
        break;
    case kMsgTempo:
        handlers.OnTempoMessage(*doc, wParam, lParam);
        break;
    case kMsgProgramValue:
    case kMsgVolumeValue:
    case kMsgPanValue:
        handlers.OnChannelValueMessage(*doc, message, wParam, lParam);
        break;
    case kMsgSelectTrack:
        handlers.SetMessageKey(*doc, wParam);
        break;
    default:
        break;
    }
    return 1;
}
