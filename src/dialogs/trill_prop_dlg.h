#pragma once
// The Trill Properties dialog (template 277) as a plain record, and the one
// decoding of a trill's setting byte: bits 0-5 the value, bit 7 variable
// duration (whatever bit 6 holds), bit 6 alone a fixed number of
// divisions, neither a fixed duration. The default byte lives at byte 98 of
// the "VOVDocument" block.

#include <cstdint>

inline constexpr int kTrillFixedDuration = 0;
inline constexpr int kTrillVariableDuration = 1;
inline constexpr int kTrillFixedDivisions = 2;
// The slider's range.
inline constexpr int kTrillMinValue = 1;
inline constexpr int kTrillMaxValue = 32;
// The built-in default: variable duration, value 4.
inline constexpr std::uint8_t kTrillFactoryByte = 0x84;

struct TrillPropDlg {
    int nMode = kTrillVariableDuration;
    int nValue = 4;
    bool bFutureFiles = false;
    bool bApplyToAll = false;

    // Mode and value from a setting byte; a value outside 1..32 opens at
    // the nearer end.
    void SetFromByte(std::uint8_t setting);
    // The byte of mode and value.
    std::uint8_t ToByte() const;
    // The slider, its edit and the "Permutation value" label work unless
    // the duration is fixed.
    bool ValueEnabled() const { return nMode != kTrillFixedDuration; }
    // "Back to default": mode and value from the stored default byte.
    void BackToDefault();
    // "Reset Defaults": the built-in byte is stored at once.
    static void ResetDefaults();
    // OK: with "for all future files" the byte becomes the default.
    void Accept() const;
};

int TrillModeOf(std::uint8_t setting);
