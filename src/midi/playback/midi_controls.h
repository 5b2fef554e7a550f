#pragma once
// The playback console and the main frame's play bar, as a MIDI document
// reaches them. The user interface implements it; a document without one
// shows nothing.

#include <cstdint>

class CMidDoc;

// Which control ShowMidiControls and IsControlVisible mean.
enum MidiControl : int {
    kMidiConsole = 0,
    kMidiPlayBar = 1,
};

class IMidiControls
{
public:
    virtual ~IMidiControls() = default;
    // The console is made (centred on the main frame) when shown and
    // destroyed when hidden, and appears only when `visible`; the play bar's
    // controls are enabled while it is shown and visible.
    virtual void Show(int which, bool show, bool visible) = 0;
    // Tells the console, then the play bar, of a change (12 transport state,
    // 14 rebuild the tracks, 15 and 16 a channel came into or went out of
    // use, 17 the player stopped or the song length changed, 24 a track
    // removed); returns the play bar's answer.
    virtual int Notify(int state, int code, int argument) = 0;
    // Redraws columns `first`..`last` of the rows on channel key `key`
    // (0xFFF: every key).
    virtual void RefreshKey(std::uint16_t key, int first, int last) = 0;
    // Passes a document notification (9 and 10 instrument names, 13 the
    // devices, 26 a track's name) to the rows of `track` (127: every track)
    // and `slot` (255: every slot).
    virtual void NotifyRows(int code, int first, int second, int track, int slot) = 0;
    // The console lists the output devices again.
    virtual void ReloadDevices() = 0;
    // The console of a MIDI file that no score mirrors was hidden for good:
    // the application converts the document into a score and closes it
    // through the question about unsaved changes (CMidiDocument::
    // ConvertToScore), never by discarding them.
    virtual void ConvertToScore(CMidDoc& document) = 0;
    // The play position changed (each position the timer library reports):
    // the console's position bar and text follow.
    virtual void OnPlayPosition() {}
    // Playing starts: the console sends every row's channel settings again.
    virtual void OnPlayStart() {}
};
