// The recognition's accuracy report: every page (or those named, or a
// group: engraved, degraded, real) recognised as File > Recognize
// recognises it, with the program's process services, settings and sign
// recognition, and scored against its truth per symbol kind; the table of
// pages, the kinds summed per group, the rhythm figures (heads by class,
// rests by value) and the note heads per variant. The
// numbers the README quotes come from a release build of this program
// (tools/bench runs it after the benchmarks).
//
//   recognition_accuracy [--unpaired] [--pedals] [--endings] [PAGE|GROUP...]
//
// --unpaired lists, page by page and kind by kind, the truth's symbols
// missed and the found ones that stand for none. --pedals recognises with
// the Pedals option of Recognition Options checked, as a user sets it (the
// program leaves it off, and pedal marks unread, by default); --endings
// likewise with Endings checked (voltas).

#include "app/process_services.h"
#include "images/recognition_options.h"
#include "midi/conversion/score_midi_link.h"
#include "platform/vov_document_block.h"
#include "recognition/accuracy/accuracy_pages.h"
#include "recognition/accuracy/accuracy_report.h"
#include "recognition/accuracy/program_recognition.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Whether the switch is among the names; it is taken out of them.
bool TakeSwitch(std::vector<std::string>& names, const char* name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    names.erase(found);
    return true;
}

// Checks an option (a bit of the flag word) in the recognition options the
// program's document block holds, where the Recognition Options dialog
// keeps them.
void CheckOption(std::uint16_t bit)
{
    std::optional<RecognitionOptions> options = DecodeRecognitionOptions(g_VovDocBlock.m_abBytes);
    if (!options)
        return;
    options->m_wFlags = static_cast<std::uint16_t>(options->m_wFlags | bit);
    EncodeRecognitionOptions(*options, g_VovDocBlock.m_abBytes);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> names(argv + 1, argv + argc);
    const bool showUnpaired = TakeSwitch(names, "--unpaired");
    if (TakeSwitch(names, "--pedals"))
        CheckOption(kRecPedals);
    if (TakeSwitch(names, "--endings"))
        CheckOption(kRecEndings);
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
    PrintRhythmSummary(std::cout, results);
    PrintVariantSummary(std::cout, results);
    if (showUnpaired)
        PrintUnpaired(std::cout, results);
    RemoveProcessServices();
    return 0;
}
