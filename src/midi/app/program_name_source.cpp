/*
 * Fetches program and drum names as UTF-8, swapping the arguments into playback's order.
 */
#include "midi/app/program_name_source.h"

#include "midi/playback/instrument_names.h"
#include "platform/text_codepage.h"

std::string CPlaybackProgramNames::ProgramName(int nameSet, int program) const
{
    return Cp1252ToUtf8(InstrumentName(program, nameSet));
}

std::string CPlaybackProgramNames::DrumName(int nameSet, int key) const
{
    // Without the leading :: the member would call itself.
    return Cp1252ToUtf8(::DrumName(key, nameSet));
}
