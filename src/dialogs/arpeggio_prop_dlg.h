#pragma once
// The "Arpeggio properties" dialog (template 340) as a plain record: a
// slider of five positions for the spread value (0 not played, 64 half
// the duration, 128 the whole), and the program's default spread at byte
// 109 of the "VOVDocument" block.

#include <cstdint>

inline constexpr int kArpeggioPositions = 5;
// The spread "Reset Defaults" stores.
inline constexpr int kArpeggioFactorySpread = 64;

struct ArpeggioPropDlg {
    int nPosition = 2;
    bool bApplyToAll = false;
    bool bFutureFiles = false;

    // 0, 32, 96 and 128 have their positions; any other value the middle.
    void SetSpreadValue(int value);
    int GetSpreadValue() const;
    void BackToDefault();
    // "Reset Defaults": the default becomes 64 at once.
    static void ResetDefaults();
    // OK: with "for all future files" the value becomes the default.
    void Accept() const;
};
