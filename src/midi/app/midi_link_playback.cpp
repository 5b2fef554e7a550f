/*
 * Passes the settings' instrument names file to the custom-name loader.
 */
#include "midi/app/midi_link_playback.h"

#include "app/app_settings.h"
#include "midi/playback/custom_instrument_names.h"

void CMidiLinkPlayback::LoadInstrumentNamesSetting()
{
    ::LoadInstrumentNamesSetting(g_strInstrNamesFile);
}
