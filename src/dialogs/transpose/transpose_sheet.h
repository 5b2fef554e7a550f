#pragma once
// What the Transpose sheet shows and decides, without widgets: the choices
// of its two pages (Type, then Limits), the rules that enable its controls,
// and what follows a change of type or part. The Qt sheet shows this model;
// tests drive it directly.

#include "dialogs/transpose/transpose_settings.h"

#include <functional>
#include <string>
#include <vector>

// The Limits page's range radios.
enum TransposeRange : int { kRangeEntireScore = 0, kRangeSelectedArea = 1, kRangeMeasures = 2 };

inline constexpr int kMostKey = 7;
// Clef positions of the Type page's scroll bar: the clef codes 1 (treble)
// to 9 (bass with ottava bassa).
inline constexpr int kFirstClefPosition = 1;
inline constexpr int kLastClefPosition = 9;
inline constexpr int kVoiceChoices = 4;

struct TransposeSheetChoice {
    // Type page.
    CTransposeSettings m_Settings;
    int m_nKey = 0;  // -7..7: the key the scroll bar shows
    int m_nClef = 1; // clef position, kFirstClefPosition..kLastClefPosition
    // Limits page; measures are display numbers (the starting-measure
    // offset added).
    int m_nRange = kRangeEntireScore;
    int m_nFrom = 1;
    int m_nThrough = 1;
    int m_nFirstMeasure = 1; // the display number of measure 1
    int m_nLastMeasure = 1;
    int m_nPart = 0;  // 0 "All Parts", n: entry n - 1 of the master staff table
    int m_nVoice = 0; // 0 "All Voices", n: voice n
    std::vector<std::string> m_aPartNames; // one per master staff table entry
};

// Which controls of the sheet take input.
struct TransposeEnabling {
    bool m_bKeyNames = false; // the key names and the scroll bar
    bool m_bOctaves = false;
    bool m_bMoveNotes = false;
    bool m_bDirections = false; // Up, Down, Closest
    bool m_bHalfSteps = false;  // with the enharmonic check
    bool m_bAskNewChordSymbol = false;
    bool m_bVoice = false;

    bool operator==(const TransposeEnabling&) const = default;
};

// The key's major and minor names ("D Major", "B Minor"); empty outside -7..7.
std::string MajorKeyName(int key);
std::string MinorKeyName(int key);

class CTransposeSheet
{
public:
    // The key (clef) in force at a display measure in a part (a part index
    // of the combo: 0 is cursor 0's part).
    using Lookup = std::function<int(int measure, int part)>;

    // `cursorPart`: the combo index of cursor 0's part (its entry + 1).
    CTransposeSheet(const TransposeSheetChoice& choice, int cursorPart, Lookup keyAt, Lookup clefAt);

    const TransposeSheetChoice& Choice() const { return m_Choice; }
    TransposeSheetChoice& Choice() { return m_Choice; }

    TransposeEnabling Enabling() const;
    // The type radio changed: what leaving the old type remembers and what
    // entering the new one brings.
    void SetType(int type);
    // The part combo changed: the key and clef in force at the from-measure
    // in that part.
    void SetPart(int part);
    void SetRange(int range);
    // The voice is chosen only for one part under Change Pitch; otherwise
    // it is "All Voices".
    void ApplyVoiceRule();
    // The Limits page's check on OK: from within [measure 1, last], through
    // within [from, last].
    bool RangeValid() const;

private:
    int keyAtFrom(int part) const;
    int clefAtFrom(int part) const;

    TransposeSheetChoice m_Choice;
    int m_nCursorPart;
    Lookup m_keyAt;
    Lookup m_clefAt;
    int m_nRememberedKey;
    int m_nRememberedClef;
    int m_nKeyPart = 0;
    int m_nClefPart;
};
