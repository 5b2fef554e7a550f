#pragma once
// The timer library's messages to the main frame, handed to the current MIDI
// document (the one that plays; ignored when there is none). The library
// posts them to the frame's queue; the frame passes each one here on the
// user-interface thread.

#include <cstdint>

namespace platform
{
class IMessageTarget;
}
class CMidDoc;

inline constexpr std::uint32_t kMsgPlayPosition = 0x506;   // position, status
inline constexpr std::uint32_t kMsgTakenEvent = 0x507;     // value, key of the event or -1
inline constexpr std::uint32_t kMsgRingLow = 0x508;        // refill only
inline constexpr std::uint32_t kMsgPeriod = 0x509;         // nothing
inline constexpr std::uint32_t kMsgPlayTime = 0x50A;       // -, time
inline constexpr std::uint32_t kMsgTempo = 0x50B;          // id, value
inline constexpr std::uint32_t kMsgProgramValue = 0x50C;   // key, time
inline constexpr std::uint32_t kMsgVolumeValue = 0x50D;    // key, time
inline constexpr std::uint32_t kMsgPanValue = 0x50E;       // key, time
inline constexpr std::uint32_t kMsgSelectTrack = 0x510;    // track

// The messages the main frame posts to the score view of a playing score.
inline constexpr std::uint32_t kMsgNoteOn = 0x601;
inline constexpr std::uint32_t kMsgNoteOff = 0x602;
inline constexpr std::uint32_t kMsgLinkedOn = 0x603;
inline constexpr std::uint32_t kMsgLinkedOff = 0x604;
inline constexpr std::uint32_t kMsgFlushPlayed = 0x605;
inline constexpr std::uint32_t kMsgLyricPlayed = 0x607;

// The display of a played event (0x507) in the score view `view`: with key
// -1 the view is told to draw the notes it has queued (0x605 with the last
// position shown); otherwise the event of the key (track << 24 | handle) is
// looked up in the song and, while display messages are on, posted to the
// view as the start or end of a note (0x601..0x604) or a lyric (0x607), its
// record offset as the first parameter and its packed score position
// (score part << 24 | page << 16 | system << 8 | staff; a lyric's `value`
// in the top three bits) as the second. Returns false when the key names a
// track the song does not have: that message is dropped, ring refill and
// all. `view` may be null (the playback is not shown): nothing is posted.
bool PostPlayedEvent(CMidDoc& doc, platform::IMessageTarget* view, std::uint32_t value,
                     std::int32_t key);

class CTimerMessageRouter
{
public:
    // Hands one message to the current MIDI document. Returns 1; a 0x507,
    // 0x508 or 0x509 that arrives while one of them is being handled (a
    // message box or a nested loop inside it) returns 0 and does nothing.
    int Dispatch(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);

    bool IsBusy() const { return m_bBusy; }

private:
    bool m_bBusy = false;
};
