#pragma once
// A NIFF file imported as File > Import imports it, once a benchmark
// iteration: into a fresh score bound to its MIDI image through the
// program's own link (the import builds the image at its end).

#include "midi/conversion/score_midi_link.h"
#include "niff/import/niff_import.h"
#include "store/midi_link.h"
#include "vovdoc/emf_doc.h"

#include <benchmark/benchmark.h>
#include <string>

inline void ImportNiffEachIteration(benchmark::State& state, const std::string& file)
{
    CScoreMidiLink link;
    IMidiLink* before = SetMidiLink(&link);
    for (auto _ : state) {
        CEMFDoc doc;
        if (!doc.CreateScore()) {
            state.SkipWithError("no score");
            break;
        }
        CNiffImport importer(doc, nullptr);
        if (!importer.Import(file)) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    SetMidiLink(before);
}
