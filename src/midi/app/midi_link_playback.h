#pragma once
// The MIDI side at start-up in the program: playback's timer library,
// documents and message handlers, and the custom instrument names the
// "InstrNamesFile" setting names.

#include "midi/app/playback_seams.h"

class CMidiLinkPlayback : public CPlaybackSeams
{
public:
    using CPlaybackSeams::CPlaybackSeams;
    void LoadInstrumentNamesSetting() override;
};
