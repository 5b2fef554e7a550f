#pragma once
// A chord symbol's text as a NIFF file writes it ("Bbm7/F", "@" for a
// flat) taken apart into the fields of the score's chord label.

#include <string>

struct NiffChordName {
    // Note letter 1..7 (C = 1), 0x40 sharp, 0x80 flat; 0 for none.
    int nRoot = 0;
    int nBass = 0;
    std::string strTonality;
    std::string strExtension;
    std::string strAugmentation;
    bool operator==(const NiffChordName&) const = default;
};

NiffChordName ParseChordName(const std::string& text);
