#pragma once
// The pages the recognition's accuracy is measured on, and one page
// recognised and scored: the engraved pages of the recognition tests with
// their degraded copies (their truth where LilyPond put every symbol), and
// the real scans and PDF pages of tests/data/scans (their truth the golden
// notes transcribed from them, scored once those exist).

#include "page_tally.h"

#include <filesystem>
#include <string>
#include <vector>

enum class PageGroup { Engraved, Degraded, Real };
const char* GroupName(PageGroup group);

struct AccuracyPage {
    std::string name; // "piano-1", "piano_scan300-1", "zizi", "Dichterliebe01-2"
    PageGroup group = PageGroup::Engraved;
    std::string variant; // "300 dpi", "600 dpi", "turned", "scan 200 dpi", "real 300 dpi" ...
    std::filesystem::path image;
    int page = 1;  // in the image file, from 1
    int dpi = 300; // of a real scan saved without one
    std::filesystem::path truth;
};

// Every kept page: the engraved and degraded pages of `engravedFolder` (a
// TIFF with its truth beside it), then the real pages of `scansFolder`
// (their golden notes in its truth/ folder).
std::vector<AccuracyPage> KeptPages(const std::filesystem::path& engravedFolder,
                                    const std::filesystem::path& scansFolder);

// The pages of `all` named (a page name, or a group: "engraved", "degraded",
// "real"); all of them for none. Unknown names are returned in `unknown`.
std::vector<AccuracyPage> ChosenPages(const std::vector<AccuracyPage>& all,
                                      const std::vector<std::string>& names,
                                      std::vector<std::string>& unknown);

struct PageResult {
    AccuracyPage page;
    bool scored = false;
    std::string note; // why not, when not scored
    PageTally tally;
    double seconds = 0;
};

class CPageFiles;

// The page recognised as File > Recognize recognises it and scored
// against its truth; a real page without golden notes is not scored.
PageResult RecognizeAndScore(const AccuracyPage& page, CPageFiles& files);
