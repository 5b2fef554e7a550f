#include "midi/app/midi_link_playback.h"

#include "app/app_settings.h"
#include "midi/conversion/custom_instrument_names.h"

void CMidiLinkPlayback::LoadInstrumentNamesSetting()
{
    ::LoadInstrumentNamesSetting(g_strInstrNamesFile);
}
