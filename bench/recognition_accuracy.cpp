// The recognition's accuracy report: every page (or those named, or a
// group: engraved, degraded, real) recognised as File > Recognize
// recognises it, with the program's process services, settings and sign
// recognition, and scored against its truth per symbol kind; the table of
// pages, the kinds summed per group and the note heads per variant. The
// numbers the README quotes come from a release build of this program
// (tools/bench runs it after the benchmarks).
//
//   recognition_accuracy [--unpaired] [PAGE|GROUP...]
//
// --unpaired lists, page by page and kind by kind, the truth's symbols
// missed and the found ones that stand for none.

#include "app/process_services.h"
#include "midi/conversion/score_midi_link.h"
#include "recognition/accuracy/accuracy_pages.h"
#include "recognition/accuracy/accuracy_report.h"
#include "recognition/accuracy/program_recognition.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> names(argv + 1, argv + argc);
    const auto unpaired = std::find(names.begin(), names.end(), "--unpaired");
    const bool showUnpaired = unpaired != names.end();
    if (showUnpaired)
        names.erase(unpaired);
    std::vector<std::string> unknown;
    const std::vector<AccuracyPage> pages =
        ChosenPages(KeptPages(ORVANTA_RECOGNITION_PAGES, ORVANTA_SCANS), names, unknown);
    for (const std::string& name : unknown)
        std::cerr << "recognition_accuracy: no page or group \"" << name << "\"\n";
    if (!unknown.empty())
        return 2;

    // As the program's start installs them, without its windows: no
    // message box (messages go to the log) and no progress window.
    CScoreMidiLink midiLink;
    ProcessServices services;
    services.pMidiLink = &midiLink;
    InstallProcessServices(services);
    std::vector<PageResult> results;
    {
        CPageFiles files;
        for (const AccuracyPage& page : pages) {
            std::cerr << page.name << "\n";
            results.push_back(RecognizeAndScore(page, files));
        }
    }
    PrintPageTable(std::cout, results);
    PrintKindSummary(std::cout, results);
    PrintVariantSummary(std::cout, results);
    if (showUnpaired)
        PrintUnpaired(std::cout, results);
    RemoveProcessServices();
    return 0;
}
