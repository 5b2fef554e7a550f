/*
 * Checks how a document's kind is chosen, first from its path alone and then from a real file's
 * first bytes with the name as fallback, and which scan resolution is advised for a measured staff
 * space. Each test runs a table of named rows through the functions, and the trace names the row
 * that fails.
 */
#include "app/doc_kinds.h"
#include "app/scan_resolution.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// The extension keeps the case it has in the path, while the kind ignores case. An extension that
// is neither a score's nor a MIDI file's, or none at all, gives the image kind.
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
        {"LilyPond's MIDI name", "song.midi", "midi", kDocKindMidi},
        {"LilyPond's MIDI name in capitals", "SONG.MIDI", "MIDI", kDocKindMidi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExtensionOfPath(row.path), row.extension);
        EXPECT_EQ(DocKindOfPath(row.path), row.kind);
    }
}

// A file is opened for what it holds: LilyPond's MIDI file is MIDI under
// LilyPond's own name, under ".mid" and under an image's name; a score under
// a MIDI name is a score; a file whose first bytes name no kind, or that
// cannot be read, goes by its name.
TEST(DocumentKinds, AFileIsOpenedForWhatItHolds)
{
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array, and
    // the path is taken from it only after the call.
    char pattern[] = "/tmp/orvanta-doc-kinds-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    // copy_file throws if the target exists, so each row needs a file name of its own.
    const auto copyOfLilyPondMidi = [&](const std::string& name) {
        std::filesystem::copy_file(ORVANTA_MELODY_MIDI, folder / name);
        return (folder / name).string();
    };
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned.
    const auto fileOf = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    struct Row {
        const char* name;
        std::string path;
        int kind;
    };
    // The RIFF rows pass the length 12 because their size field holds zero bytes; a plain literal
    // would end after "RIFF\4".
    const Row rows[] = {
        {"LilyPond's .midi", copyOfLilyPondMidi("melody.midi"), kDocKindMidi},
        {"LilyPond's file as .mid", copyOfLilyPondMidi("melody.mid"), kDocKindMidi},
        {"LilyPond's file as an image", copyOfLilyPondMidi("melody.tif"), kDocKindMidi},
        {"LilyPond's file without a name's extension", copyOfLilyPondMidi("melody"), kDocKindMidi},
        {"a RIFF MIDI file as an image", fileOf("song.bmp", std::string("RIFF\4\0\0\0RMID", 12)),
         kDocKindMidi},
        {"a score under a MIDI name", fileOf("score.mid", "VOV \1\x2b"), kDocKindScore},
        {"an old score under no name", fileOf("old", "EMNF\1\x08"), kDocKindScore},
        {"a RIFF file of another form", fileOf("sound.mid", std::string("RIFF\4\0\0\0WAVE", 12)),
         kDocKindMidi},
        {"an image named as one", fileOf("page.tif", "II*\0"), kDocKindImage},
        {"an empty file", fileOf("empty.vov", ""), kDocKindScore},
        {"no file", (folder / "missing.midi").string(), kDocKindMidi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DocKindOfFile(row.path), row.kind);
    }
    // The loop uses EXPECT, not ASSERT, so a wrong kind does not keep the folder from being
    // removed.
    std::filesystem::remove_all(folder);
}

// The expected values follow dpi * 23 / staffSpace, held between 150 and 600: 300 * 23 / 28 is
// about 246.4, advised as 246, and 300 * 23 / 10 = 690 becomes 600. Spaces from 19 to 27 give 0,
// no advice, and so does a space of 0.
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
