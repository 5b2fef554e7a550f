// Feeds arbitrary bytes to the whole NIFF import, into a fresh document
// bound to its MIDI document through the program's own link, as File >
// Import runs it; whatever is imported must then write as a score file and
// read back.

#include "fuzz_support.h"
#include "midi/conversion/score_midi_link.h"
#include "niff/import/niff_import.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    const CMemoryInput input(data, size);
    if (input.Path().empty())
        return 0;
    static CScoreMidiLink link;
    static IMidiLink* const installed = [] {
        SetMidiLink(&link);
        return &link;
    }();
    (void)installed;
    CEMFDoc doc;
    if (!doc.CreateScore())
        return 0;
    CNiffImport importer(doc, nullptr);
    if (!importer.Import(input.Path()))
        return 0;
    CVovFile out;
    if (WriteVovFile(*doc.GetScore(), out, &doc.m_DrumTrack) != VovError::None)
        __builtin_trap();
    CEMFDoc again;
    if (!again.CreateScore())
        return 0;
    CVovFile in(out.Bytes());
    if (ReadVovFile(*again.GetScore(), in, &again.m_DrumTrack) != VovError::None)
        __builtin_trap();
    return 0;
}
