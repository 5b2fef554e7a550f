#include "app/doc_kinds.h"
#include "app/scan_resolution.h"

#include <gtest/gtest.h>

TEST(DocumentKinds, TheExtensionChoosesTheTemplate)
{
    struct Row {
        const char* name;
        const char* path;
        const char* extension;
        int kind;
    };
    const Row rows[] = {
        {"MIDI in capitals", "SONG.MID", "MID", kDocKindMidi},
        {"RIFF MIDI in mixed case", "song.Rmi", "Rmi", kDocKindMidi},
        {"score in capitals", "a.VOV", "VOV", kDocKindScore},
        {"score with a folder", "/home/me/Sonata in C.vov", "vov", kDocKindScore},
        {"PDF", "x.pdf", "pdf", kDocKindImage},
        {"bitmap", "x.bmp", "bmp", kDocKindImage},
        {"no extension", "score", "", kDocKindImage},
        {"dot only as first character", ".vov", "", kDocKindImage},
        // A dot in a folder counts: everything after it is the extension.
        {"dot of a folder", "v1.2/score", "2/score", kDocKindImage},
        {"last dot wins", "a.vov.mid", "mid", kDocKindMidi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExtensionOfPath(row.path), row.extension);
        EXPECT_EQ(DocKindOfPath(row.path), row.kind);
    }
}

TEST(ScanResolution, AdviceWhenTheStaffSpaceIsFarFromIdeal)
{
    struct Row {
        const char* name;
        int dpi;
        int staffSpace;
        int advised;
    };
    const Row rows[] = {
        {"ideal", 300, 23, 0},
        {"27 is close enough", 300, 27, 0},
        {"19 is close enough", 300, 19, 0},
        {"28 is too large", 300, 28, 246},
        {"18 is too small", 300, 18, 383},
        {"46 at 300 dpi gives 150", 300, 46, 150},
        {"10 at 300 dpi gives 690, kept to 600", 300, 10, 600},
        {"very large spaces are kept to 150", 300, 200, 150},
        {"no staff space measured", 300, 0, 0},
        {"no resolution in the page still advises the lowest", 0, 40, 150},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RecommendedScanResolution(row.dpi, row.staffSpace), row.advised);
    }
}
