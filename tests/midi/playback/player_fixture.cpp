/*
 * Plays songs through the timer library and passes its posted messages to a document, in the
 * test's own thread. The pump alternates between waiting for the library to park and handing on
 * what it posted, and each message is turned into the matching document call. Messages handed on
 * are also kept, so a test can check their order afterwards.
 */
#include "player_fixture.h"

#include <filesystem>

std::unique_ptr<CMidDoc> PlayerFixture::MakePlayingDoc()
{
    MidDocServices services;
    services.pTimer = m_pLibrary.get();
    services.pControls = &m_Controls;
    services.pSaveDialog = &m_Dialog;
    // The window is what this adds to MakeDoc's services: the queue that Pump drains.
    services.pWindow = &m_Window;
    return std::make_unique<CMidDoc>(services);
}

std::string PlayerFixture::Song(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(ORVANTA_PLAYBACK_SONGS) / name;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    return path.string();
}

void HandTimerMessage(CMidDoc& doc, const PostedMessage& message)
{
    switch (message.nMessage) {
    case 0x506:
        doc.SetPlayPosition(static_cast<int>(message.wParam), message.lParam);
        break;
    case 0x507:
        doc.OnTimerTakenEvent(false);
        break;
    case 0x508:
        doc.OnTimerTakenEvent(true);
        break;
    case 0x50A:
        doc.m_nPlayPosition = message.lParam;
        break;
    case 0x50B:
        doc.OnTempoMessage(message.wParam, message.lParam);
        break;
    // These three codes are consecutive, so the difference gives 0, 1 or 2 as the kind of value.
    case 0x50C:
    case 0x50D:
    case 0x50E:
        doc.OnChannelValueMessage(static_cast<int>(message.nMessage - 0x50C), message.wParam,
                                  message.lParam);
        break;
    case 0x510:
        doc.SetMessageKey(message.wParam);
        break;
    default:
        break;
    }
}

bool PlayerFixture::Pump(CMidDoc& doc, const std::function<bool()>& done)
{
    // A minute of song at a 5 ms clock step, with room to spare.
    constexpr int kMostRounds = 100000;
    for (int round = 0; round < kMostRounds; ++round) {
        if (!m_pClock->WaitUntilParked())
            return false;
        const std::vector<PostedMessage> messages = m_Window.Drain();
        // Parked with nothing posted means that the library has no more to do. The order matters:
        // draining before the wait could find the queue empty while messages were still to come.
        if (messages.empty())
            return true;
        for (const PostedMessage& message : messages) {
            // The library plays on while the messages wait: what is done
            // is looked at before each one is handed on.
            if (done && done())
                return true;
            m_aHanded.push_back(message);
            HandTimerMessage(doc, message);
        }
    }
    return false;
}

std::vector<std::int64_t> PlayerFixture::NoteOnTimes(int port) const
{
    std::vector<std::int64_t> times;
    for (const RecordedMidiMessage& message :
         m_apOutputs[static_cast<std::size_t>(port)]->Messages()) {
        // A note-on with velocity 0 is a note-off in MIDI, so it is left out.
        if ((message.dwMessage & 0xF0) == 0x90 && ((message.dwMessage >> 16) & 0x7F) != 0)
            times.push_back(message.nTime);
    }
    return times;
}
