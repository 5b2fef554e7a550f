/*
 * Lists the pages whose recognition is measured, picks some of them by name or group, and scores
 * the program's reading of one page against its truth. KeptPages builds the list from a folder of
 * engraved images and a fixed table of real pages, and ChosenPages narrows it. RecognizeAndScore
 * takes one listed page, runs the recognition and tallies the result by the page's group: real
 * pages against golden notes, the others against symbols placed on the truth's staves. A page that
 * cannot be scored comes back with a note that says why.
 */
#include "accuracy_pages.h"

#include "app/recognize_document.h"
#include "engraved_truth.h"
#include "golden_notes.h"
#include "program_recognition.h"
#include "recognised_score.h"
#include "recognition/pages/page/recognition_job.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace
{

// The real pages: the PNG scans at the resolution they were scanned at,
// and each page of the two PDF files, which the program renders at its
// own resolution.
struct RealPage {
    const char* name;
    const char* file;
    int page;
    // 0 on the PDF pages, which KeptPages labels "real PDF"; above 0 it labels them "real scan".
    int dpi;
};
constexpr RealPage kRealPages[] = {
    {"zizi", "zizi.png", 1, 300},
    {"allegretto", "allegretto.png", 1, 300},
    {"batuque", "batuque.png", 1, 300},
    {"carmen", "carmen.png", 1, 300},
    {"chula", "chula.png", 1, 300},
    {"cucaracha", "cucaracha.png", 1, 300},
    {"hove", "hove.png", 1, 300},
    {"D0392410-1.256", "D0392410-1.256.png", 1, 300},
    {"Dichterliebe01-1", "Dichterliebe01.pdf", 1, 0},
    {"Dichterliebe01-2", "Dichterliebe01.pdf", 2, 0},
    {"SchbAvMaSample-1", "SchbAvMaSample.pdf", 1, 0},
};

// Marks in an engraved page's name and the variant they make, the first
// that fits.
struct VariantMark {
    const char* mark;
    const char* variant;
};
constexpr VariantMark kDegradedMarks[] = {
    {"_scan200", "scan 200 dpi"}, {"_scan300", "scan 300 dpi"}, {"_scan400", "scan 400 dpi"}};
// Order matters where a name holds two marks: one with both "_noisy" and "_600" is listed as
// "noisy".
constexpr VariantMark kEngravedMarks[] = {
    {"_rotated", "turned"}, {"_tilt", "turned"},  {"_noisy", "noisy"}, {"_border", "borders"},
    {"_missing", "edited"}, {"_drawn", "edited"}, {"_600", "600 dpi"},
};

// Parsing without exceptions gives a discarded value for bad JSON, and for a file that cannot be
// opened, so callers must test is_discarded() before using it.
nlohmann::json ReadJson(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

PageResult Unscored(const AccuracyPage& page, std::string note)
{
    PageResult result;
    result.page = page;
    result.note = std::move(note);
    return result;
}

} // namespace

// These words also serve as selectors in ChosenPages, so changing one changes which names it
// accepts.
const char* GroupName(PageGroup group)
{
    switch (group) {
    case PageGroup::Engraved:
        return "engraved";
    case PageGroup::Degraded:
        return "degraded";
    case PageGroup::Real:
        return "real";
    }
    return "";
}

std::vector<AccuracyPage> KeptPages(const std::filesystem::path& engravedFolder,
                                    const std::filesystem::path& scansFolder)
{
    std::vector<AccuracyPage> engraved;
    std::vector<AccuracyPage> degraded;
    if (std::filesystem::is_directory(engravedFolder))
        for (const auto& entry : std::filesystem::directory_iterator(engravedFolder)) {
            const std::filesystem::path image = entry.path();
            std::filesystem::path truth = image;
            truth.replace_extension(".json");
            // An image without a truth file of the same stem is left out here, while the real
            // pages below are listed whether or not their files exist.
            if (image.extension() != ".tif" || !std::filesystem::exists(truth))
                continue;
            AccuracyPage page;
            page.name = image.stem().string();
            page.image = image;
            page.truth = truth;
            page.variant = "300 dpi";
            // Scan marks are tried first and decide the group: "arpeggios_scan400-1" becomes a
            // degraded page, "scan 400 dpi", while "orchestra_600-1" stays engraved and gets "600
            // dpi" from the second table.
            for (const VariantMark& m : kDegradedMarks)
                if (page.name.find(m.mark) != std::string::npos) {
                    page.group = PageGroup::Degraded;
                    page.variant = m.variant;
                    break;
                }
            if (page.group == PageGroup::Engraved)
                for (const VariantMark& m : kEngravedMarks)
                    if (page.name.find(m.mark) != std::string::npos) {
                        page.variant = m.variant;
                        break;
                    }
            (page.group == PageGroup::Degraded ? degraded : engraved).push_back(page);
        }
    // Directory order is unspecified, so sorting keeps the list the same from run to run. Names
    // compare as plain text: "keys-10" comes before "keys-2".
    const auto byName = [](const AccuracyPage& a, const AccuracyPage& b) {
        return a.name < b.name;
    };
    std::sort(engraved.begin(), engraved.end(), byName);
    std::sort(degraded.begin(), degraded.end(), byName);
    std::vector<AccuracyPage> pages = engraved;
    pages.insert(pages.end(), degraded.begin(), degraded.end());
    for (const RealPage& r : kRealPages) {
        AccuracyPage page;
        page.name = r.name;
        page.group = PageGroup::Real;
        page.image = scansFolder / r.file;
        page.page = r.page;
        page.dpi = r.dpi;
        page.variant = r.dpi > 0 ? "real scan" : "real PDF";
        // The suffix is appended, since replacing an extension would cut ".256" from
        // "D0392410-1.256".
        page.truth = scansFolder / "truth" / (std::string(r.name) + ".golden.json");
        pages.push_back(page);
    }
    return pages;
}

// The result follows the order of `names`, and a page matched by two of them, such as its own name
// and its group, appears twice. Names that match nothing are added to `unknown`, which is not
// cleared first.
std::vector<AccuracyPage> ChosenPages(const std::vector<AccuracyPage>& all,
                                      const std::vector<std::string>& names,
                                      std::vector<std::string>& unknown)
{
    if (names.empty())
        return all;
    std::vector<AccuracyPage> chosen;
    for (const std::string& name : names) {
        bool any = false;
        for (const AccuracyPage& page : all)
            if (page.name == name || GroupName(page.group) == name) {
                chosen.push_back(page);
                any = true;
            }
        if (!any)
            unknown.push_back(name);
    }
    return chosen;
}

PageResult RecognizeAndScore(const AccuracyPage& page, CPageFiles& files)
{
    // The truth is checked before the image is prepared, so a page without one costs no
    // recognition run.
    if (!std::filesystem::exists(page.truth))
        return Unscored(page, "no truth yet (" + page.truth.filename().string() + ")");
    const nlohmann::json truth = ReadJson(page.truth);
    if (truth.is_discarded())
        return Unscored(page, page.truth.string() + " does not read as JSON");
    std::string failure;
    const std::string file = files.Ready(page.image, page.dpi, failure);
    if (file.empty())
        return Unscored(page, failure);

    PageResult result;
    result.page = page;
    ProgramRecognition run = RecognizeAsProgram(file, page.page);
    result.seconds = run.seconds;
    // Set even when recognition fails: the score then stays empty and is still tallied against the
    // truth, with the failure kept in the note. A caller must therefore check the note as well as
    // this flag.
    result.scored = true;
    RecognisedScore score;
    if (run.recognised)
        score = ReadRecognisedScore(run.doc->GetScore()->GetContext(), 0);
    else
        result.note = run.failure;
    if (page.group == PageGroup::Real) {
        result.tally = TallyMusical(ReadGoldenNotes(truth), MusicalSymbolsOf(score));
    } else {
        // The truth's chord diagrams of the strings File > Recognize reads.
        const EngravedTruth engraved =
            ReadEngravedTruth(truth, ProgramRecognitionSettings().m_nFretboardStrings);
        result.tally = TallyPlaced(engraved.symbols, PlaceOnTruth(score, engraved.staves));
    }
    return result;
}
