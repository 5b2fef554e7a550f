#pragma once
// A MIDI document whose player plays into the fixture's timer library on
// the virtual clock, its messages posted to a queue that the test pumps into
// the document as the main frame would; and the songs that mido wrote at
// build time (make_songs.py).

#include "playback_fixture.h"

#include <functional>
#include <string>

class PlayerFixture : public PlaybackFixture
{
protected:
    // A document that plays through the fixture's library and window.
    std::unique_ptr<CMidDoc> MakePlayingDoc();
    // A song of make_songs.py.
    static std::string Song(const char* name);
    // Lets the library run and hands its messages to `doc` until it has
    // nothing more to do or `done` holds (looked at before each message; the
    // library may have played on meanwhile). False when it went on past a
    // bound (a fault that would never end).
    bool Pump(CMidDoc& doc, const std::function<bool()>& done = {});
    // The messages handed on, in order.
    std::vector<PostedMessage> m_aHanded;
    // The times (ns on the virtual clock) of port 0's note-ons.
    std::vector<std::int64_t> NoteOnTimes(int port = 0) const;

    CQueuedMessageTarget m_Window;
};

// Hands one message of the timer library to a document.
void HandTimerMessage(CMidDoc& doc, const PostedMessage& message);
