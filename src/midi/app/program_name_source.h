#pragma once
// The names the score side's tables show for programs and drum keys: the
// playback's twelve name sets (midi/playback/instrument_names.h), the custom
// sets with the user's names, converted to the user interface's UTF-8.

#include "vovdoc/program_names.h"

class CPlaybackProgramNames : public IProgramNameSource
{
public:
    std::string ProgramName(int nameSet, int program) const override;
    std::string DrumName(int nameSet, int key) const override;
};
