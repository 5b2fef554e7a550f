#pragma once
// RecognitionJob: the page record of the page being recognised. The score
// document fills it for each entry of the page list; the driver reads it and
// answers in it, and the localizer and recognisers receive it for its page
// image.

#include "platform/vov_document_tables.h"

#include <array>
#include <cstdint>

struct ImageRecord;

// The document's recognition settings a run reads. The program copies them
// from its settings block before the run, so no stage of the recognition
// reads program-wide settings while it works.
struct RecognitionSettings {
    std::uint16_t m_wFlags = 0x0484;     // the kRec... option flags (recognition_options.h)
    bool m_bHeavyBeams = false;          // beams drawn thicker than usual
    std::uint8_t m_nArpeggioSpread = 64; // the spread a recognised arpeggio takes
    std::uint8_t m_nFretboardStrings = 6; // strings of a chord diagram; 0 reads any number
    // The voices setting: how many stems (voices) a recognised chord may
    // hold, 4 without a limit; another value (the options dialogs leave 0)
    // stands for the built-in 3.
    std::uint8_t m_nVoices = 3;
    // The velocity written with a recognised dynamics mark, by its kind.
    std::array<std::uint8_t, kDynamicsKinds> m_abDynamicsVelocity = kBuiltInDynamicsVolumes;
};

struct RecognitionJob {
    // Path of the page's image file; for an entry without an image, its text.
    char m_szPath[256] = {};
    std::int32_t m_nPageNumber = 0; // within its file, from 1
    // The page as a 1-bit image (not owned); null for an entry without one.
    ImageRecord* m_pImage = nullptr;
    std::uint16_t m_nStaffSizeClass = 0; // 1..4, copied into the new page's format
    std::uint16_t m_nStaffSizeFlag = 0;  // copied next to it
    double m_dMinWidth = 0.0;            // paper width in inches the page format must reach
    double m_dMinHeight = 0.0;           // paper height in inches
    std::int32_t m_nEndingOption = 0;    // lets repeat endings be numbered
    std::int32_t m_nStopOnSkew = 0;      // 1: a slanted page stops and reports its slant
    std::int32_t m_nSkewRatio = 0;       // out: the page's slant when it stopped, else 0
    std::int32_t m_nStaveValue = 0;      // out: written by the symbol recognition
    RecognitionSettings m_Settings;
};
