/*
 * Turns a list of page results into plain-text tables on a stream, without changing the results.
 * The page table shows each page's own tally, while the summaries first add up the tallies of
 * scored pages and take the shares from those sums. A page that was not scored appears only in the
 * page table, with its reason. One fixed order of groups sets both the sections of the page table
 * and the columns of the group summaries. The printers keep no state between calls, so they can
 * run in any order.
 */
#include "accuracy_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace
{

// The summaries fill their three sums by index from this array and print their column titles from
// it, so its order and its length of three must agree with those loops.
constexpr PageGroup kGroups[] = {PageGroup::Engraved, PageGroup::Degraded, PageGroup::Real};

std::string Format(const char* format, double a, double b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// "0.93" with two decimals, "1" for all.
std::string ShareText(double value)
{
    // A bare "1" is kept for a full share: 0.996 rounds to "1.00", which still tells the reader
    // that something was missed.
    return value >= 1.0 ? "1" : Format("%.2f", value);
}

// A kind's cell: recall/precision, "-" with nothing to count, "n/m" where
// the page's truth does not say.
std::string Cell(const PageTally& tally, SymbolKind kind)
{
    if (!tally.Measured(kind))
        return "n/m";
    const KindTally& k = tally.Of(kind);
    // With nothing to find the recall counts as 1, so without this test a kind absent from both
    // sides would look like a perfect score.
    if (k.truth == 0 && k.found == 0)
        return "-";
    return ShareText(k.Recall()) + "/" + ShareText(k.Precision());
}

constexpr int kNameWidth = 28;
constexpr int kVariantWidth = 13;
// Includes the leading space: cells are printed as a space and nine characters, just enough for
// "0.93/0.87".
constexpr int kCellWidth = 10;

void PrintHeading(std::ostream& out)
{
    char line[256];
    // These widths are repeated in PrintRow's format; change both together or the titles no longer
    // stand over their columns.
    std::snprintf(line, sizeof line, "%-*s %-*s %7s %5s %5s %5s", kNameWidth, "page", kVariantWidth,
                  "variant", "ms", "heads", "pitch", "p+val");
    out << line;
    for (SymbolKind kind : AllSymbolKinds()) {
        std::snprintf(line, sizeof line, " %*s", kCellWidth - 1, KindHeading(kind));
        out << line;
    }
    out << "\n";
}

void PrintRow(std::ostream& out, const PageResult& r)
{
    char line[256];
    if (!r.scored) {
        std::snprintf(line, sizeof line, "%-*s %-*s   not scored: ", kNameWidth,
                      r.page.name.c_str(), kVariantWidth, r.page.variant.c_str());
        // The note goes straight to the stream, so its length is not bound by the line buffer.
        out << line << r.note << "\n";
        return;
    }
    const PageTally& t = r.tally;
    // The strings made by ShareText live until the end of this statement, so their c_str()
    // pointers hold for the whole call. Seconds become milliseconds here: 0.25 prints as 250.
    std::snprintf(line, sizeof line, "%-*s %-*s %7.0f %5d %5s %5s", kNameWidth, r.page.name.c_str(),
                  kVariantWidth, r.page.variant.c_str(), r.seconds * 1000,
                  t.Of(SymbolKind::NoteHead).truth, ShareText(t.PitchShare()).c_str(),
                  ShareText(t.PitchAndValueShare()).c_str());
    out << line;
    for (SymbolKind kind : AllSymbolKinds()) {
        std::snprintf(line, sizeof line, " %*s", kCellWidth - 1, Cell(t, kind).c_str());
        out << line;
    }
    // A scored page can carry a note too; it follows the last cell, where it shifts no column.
    if (!r.note.empty())
        out << "  (" << r.note << ")";
    out << "\n";
}

} // namespace

// Filters on the scored flag as well as the group, so callers may pass the full list. A group with
// no scored page gives a default-constructed tally.
PageTally SumOfGroup(const std::vector<PageResult>& results, PageGroup group)
{
    PageTally sum;
    for (const PageResult& r : results)
        if (r.scored && r.page.group == group)
            sum.Add(r.tally);
    return sum;
}

void PrintPageTable(std::ostream& out, const std::vector<PageResult>& results)
{
    out << "Recall/precision per kind; heads: the truth's note heads; pitch, p+val: of them found "
           "with the right\n"
           "pitch, and with the right pitch and written value; ms: File > Recognize's time; n/m: "
           "not measured.\n";
    for (PageGroup group : kGroups) {
        bool any = false;
        for (const PageResult& r : results) {
            if (r.page.group != group)
                continue;
            // The heading waits for the group's first page, so a group without pages prints
            // nothing. Unscored pages count here, since they get a row too.
            if (!any) {
                out << "\n" << GroupName(group) << " pages\n";
                PrintHeading(out);
                any = true;
            }
            PrintRow(out, r);
        }
    }
}

void PrintKindSummary(std::ostream& out, const std::vector<PageResult>& results)
{
    out << "\nPer kind, summed over each group's scored pages: recall / precision (truth count)\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-16s", "kind");
    out << line;
    PageTally sums[3];
    for (std::size_t g = 0; g < 3; ++g) {
        sums[g] = SumOfGroup(results, kGroups[g]);
        std::snprintf(line, sizeof line, " %22s", GroupName(kGroups[g]));
        out << line;
    }
    out << "\n";
    // The return type is spelled out because one branch returns a literal and the other a
    // std::string. A cell such as "0.93 / 0.87 (1234)" takes 18 of the 22 characters.
    const auto cell = [](const PageTally& sum, SymbolKind kind) -> std::string {
        if (!sum.Measured(kind))
            return "not measured";
        const KindTally& k = sum.Of(kind);
        return ShareText(k.Recall()) + " / " + ShareText(k.Precision()) + " (" +
               std::to_string(k.truth) + ")";
    };
    for (SymbolKind kind : AllSymbolKinds()) {
        std::snprintf(line, sizeof line, "%-16s", KindName(kind));
        out << line;
        for (const PageTally& sum : sums) {
            std::snprintf(line, sizeof line, " %22s", cell(sum, kind).c_str());
            out << line;
        }
        out << "\n";
    }
    for (const char* what : {"pitch right", "pitch+value right"}) {
        std::snprintf(line, sizeof line, "%-16s", what);
        out << line;
        for (const PageTally& sum : sums) {
            // The row's label also selects its figure: if the label in the loop is reworded but
            // not this text, both rows show the pitch+value share.
            const bool pitch = std::string(what) == "pitch right";
            const std::string text =
                sum.Measured(SymbolKind::NoteHead)
                    ? ShareText(pitch ? sum.PitchShare() : sum.PitchAndValueShare())
                    : "not measured";
            std::snprintf(line, sizeof line, " %22s", text.c_str());
            out << line;
        }
        out << "\n";
    }
}

void PrintRhythmSummary(std::ostream& out, const std::vector<PageResult>& results)
{
    // Indexed like restValues, by the written value's log: 0 whole, 1 half, 2 quarter. If
    // kRestValues grows, add names here, or the new entries are null pointers passed to "%-20s".
    constexpr const char* kRestNames[kRestValues] = {"whole rests",  "half rests", "quarter rests",
                                                     "eighth rests", "16th rests", "32nd rests",
                                                     "64th rests"};
    PageTally sums[3];
    for (std::size_t g = 0; g < 3; ++g)
        sums[g] = SumOfGroup(results, kGroups[g]);
    char line[256];
    // Prints one line with a cell for each group; the cell is a generic parameter so that each
    // table below can pass its own lambda. It shares the line buffer with the heading lambda, and
    // each piece is written out before the next overwrites it.
    const auto row = [&](const char* name, const auto& cell) {
        std::snprintf(line, sizeof line, "%-20s", name);
        out << line;
        for (const PageTally& sum : sums) {
            std::snprintf(line, sizeof line, " %22s", cell(sum).c_str());
            out << line;
        }
        out << "\n";
    };
    const auto heading = [&](const char* title) {
        out << "\n" << title << "\n";
        std::snprintf(line, sizeof line, "%-20s", "");
        out << line;
        for (PageGroup group : kGroups) {
            std::snprintf(line, sizeof line, " %22s", GroupName(group));
            out << line;
        }
        out << "\n";
    };
    heading("Rhythm, summed over each group's scored pages: the truth's note heads found, by "
            "class (truth count)");
    // The classes overlap, so their truth counts do not add up to the number of heads: a half note
    // on a line in a chord counts as hollow on a line, hollow in a chord and in a chord.
    for (std::size_t c = 0; c < kHeadClasses; ++c)
        row(HeadClassName(static_cast<HeadClass>(c)), [&](const PageTally& sum) -> std::string {
            const KindTally& k = sum.headClasses[c];
            return k.truth == 0 ? "-"
                                : ShareText(k.Recall()) + " (" + std::to_string(k.truth) + ")";
        });
    // Measured against the heads whose pitch was right, not all the truth's heads, hence the dash
    // when there are none.
    row("value of pitch right", [&](const PageTally& sum) -> std::string {
        return sum.pitchRight == 0 ? "-" : ShareText(sum.ValueOfPitchShare());
    });
    heading("Rests by written value: recall / precision of that value (truth count)");
    // A quarter rest read as an eighth lowers the quarter's recall and the eighth's precision, as
    // each side is counted under its own value.
    for (std::size_t v = 0; v < kRestValues; ++v)
        row(kRestNames[v], [&](const PageTally& sum) -> std::string {
            const KindTally& k = sum.restValues[v];
            if (k.truth == 0 && k.found == 0)
                return "-";
            return ShareText(k.Recall()) + " / " + ShareText(k.Precision()) + " (" +
                   std::to_string(k.truth) + ")";
        });
}

void PrintVariantSummary(std::ostream& out, const std::vector<PageResult>& results)
{
    struct Sum {
        PageTally tally;
        int pages = 0;
        double seconds = 0;
        double slowest = 0;
    };
    // The group's number leads the key, so rows come out in the order of the enum, then by variant
    // text, and equal variant names in two groups stay apart.
    std::map<std::pair<int, std::string>, Sum> variants;
    for (const PageResult& r : results) {
        if (!r.scored)
            continue;
        Sum& s = variants[{static_cast<int>(r.page.group), r.page.variant}];
        // Shares are taken from the summed counts, so pages weigh by their heads: 90 of 100 and 1
        // of 10 found give a recall of 0.83, not the 0.50 that averaging the pages would give.
        s.tally.Add(r.tally);
        ++s.pages;
        s.seconds += r.seconds;
        s.slowest = std::max(s.slowest, r.seconds);
    }
    out << "\nNote heads per variant (summed): recall / precision, pitch, pitch+value; mean and "
           "slowest ms a page\n";
    char line[256];
    for (const auto& [key, s] : variants) {
        const KindTally& heads = s.tally.Of(SymbolKind::NoteHead);
        // An entry is made only for a scored page, so the page count dividing the time is at least
        // 1.
        std::snprintf(line, sizeof line,
                      "%-9s %-14s %3d pages %5d heads  %5s / %-5s %5s %5s %7.0f ms %7.0f ms\n",
                      GroupName(static_cast<PageGroup>(key.first)), key.second.c_str(), s.pages,
                      heads.truth, ShareText(heads.Recall()).c_str(),
                      ShareText(heads.Precision()).c_str(), ShareText(s.tally.PitchShare()).c_str(),
                      ShareText(s.tally.PitchAndValueShare()).c_str(), s.seconds * 1000 / s.pages,
                      s.slowest * 1000);
        out << line;
    }
}

void PrintUnpaired(std::ostream& out, const std::vector<PageResult>& results)
{
    for (const PageResult& r : results) {
        if (!r.scored)
            continue;
        out << "\n" << r.page.name << ": unpaired symbols\n";
        // Goes through the page's unpaired list twice for each kind, so that the missed ones come
        // before the false ones while each keeps the order of the list.
        for (SymbolKind kind : AllSymbolKinds())
            for (const bool missed : {true, false})
                for (const Unpaired& u : r.tally.unpaired)
                    if (u.kind == kind && u.missed == missed)
                        out << "  " << KindName(kind)
                            << (missed ? " missed at " : " found, none there, at ") << u.where
                            << "\n";
        for (const std::string& place : r.tally.otherPitch)
            out << "  note heads of another pitch at " << place << "\n";
        // These accidentals did pair with the truth's and count as matched; they are listed
        // because the kind read differs, as with a sharp read as a natural.
        for (const std::string& place : r.tally.otherAccidental)
            out << "  accidentals of another kind at " << place << "\n";
    }
}
