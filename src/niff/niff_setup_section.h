#pragma once
// The setup section of an exported NIFF file, built from what the score
// gives it: the chunk length table, the file description, one part per
// instrument template, the string table every later text goes to, one font
// description per text style and the INFO texts.

#include <string>
#include <string_view>
#include <vector>

class CNiffForm;
class CNiffPartMap;
class CNiffStringTable;

struct NiffInstrument {
    std::string strName;
    std::string strAbbreviation;
    int nTransposition = 0;
    // The template's MIDI program (its instrument), written in a tag of the
    // program's own so that the part keeps its sound when read back.
    int nProgram = 0;
};

struct NiffTextStyle {
    std::string strFace;
    int nHeight = 0;
    int nWeight = 400;
    bool bItalic = false;
    bool bUnderline = false;
};

struct NiffSetupSource {
    // The default page format's resolution: unit word 1 per mm, 2 per cm,
    // any other per inch.
    int nUnitWord = 0;
    int nResolution = 300;
    std::vector<NiffInstrument> instruments; // in template order
    int nScoreParts = 1;
    std::vector<NiffTextStyle> styles;
    std::string strTitle;
    std::string strComposer;
};

// What sets the export variants apart in the setup section.
struct NiffSetupVariant {
    std::string_view strVersion; // "6a", "6b" or "1.0"
    bool bLongOffsets = false;
    bool bSingleFile = false;            // one "FFIN" file for all score parts
    CNiffPartMap* pSplitParts = nullptr; // the part map when instruments are split
};

// The INFO texts of the files.
inline constexpr std::string_view kNiffCopyright = "NIFF conversion: TERVALA, Oulu, Finland";
inline constexpr std::string_view kFfinCopyright = "FFIN conversion: TERVALA, Oulu, Finland";
inline constexpr std::string_view kNiffEngineer = "Orvanta developers, Tervala";
inline constexpr std::string_view kNiffSoftware = "TERVALA's ORVANTA 2.0";

// Fills the form's setup list; the string table it made, or null when a
// chunk, tag or string could not be made (the form's error flag is set).
CNiffStringTable* BuildSetupSection(CNiffForm& form, const NiffSetupSource& source,
                                    const NiffSetupVariant& variant);
