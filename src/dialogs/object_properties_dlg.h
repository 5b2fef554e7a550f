#pragma once
// The two-value properties dialog (template 270) as a plain record: the
// caller fills the texts, the range, the values and the defaults; the
// dialog keeps the two values in order while a slider moves and offers
// "Back to default" and "Reset Defaults". It never writes the score.

// String ids of the dialog's texts.
inline constexpr int kIdsHairpinProperties = 61450;
inline constexpr int kIdsCrescendoProperties = 61453;
inline constexpr int kIdsDecrescendoProperties = 61454;
inline constexpr int kIdsDynamicProperties = 61459;
inline constexpr int kIdsTempoMarkProperties = 61456;
inline constexpr int kIdsSlurProperties = 61480;
inline constexpr int kIdsAccelerandoProperties = 61463;
inline constexpr int kIdsDecelerandoProperties = 61464;
inline constexpr int kIdsRitenutoProperties = 63009;
inline constexpr int kIdsStartLabel = 61448;
inline constexpr int kIdsEndingLabel = 61449;
inline constexpr int kIdsVolumeLabel = 61461;
inline constexpr int kIdsTempoLabel = 61455;
inline constexpr int kIdsExtendLabel = 61479;
inline constexpr int kIdsStartPercentLabel = 61466;
inline constexpr int kIdsEndingPercentLabel = 61465;
inline constexpr int kIdsAllHairpins = 61447;
inline constexpr int kIdsAllCrescendos = 61451;
inline constexpr int kIdsAllDecrescendos = 61452;
inline constexpr int kIdsAllDynamics = 61460;
inline constexpr int kIdsAllTempoMarks = 61458;
inline constexpr int kIdsAllSlurs = 61481;
inline constexpr int kIdsAllTempoLines = 61462;

struct ObjectPropertiesDlg {
    // Texts by string id; 0 leaves a label empty.
    int nCaptionId = 0;
    int nCheckTextId = 0;
    int nFirstLabelId = 0;
    int nSecondLabelId = 0;
    // Order the sliders keep: the moved one pulls the other along.
    bool bFirstAtLeastSecond = false;
    bool bSecondAtLeastFirst = false;
    int nMinimum = 0;
    int nMaximum = 127;
    // The stored defaults ("Back to default" restores them, "Reset
    // Defaults" replaces them by the factory pair) and the built-in pair.
    int nDefaultFirst = 0;
    int nDefaultSecond = 0;
    int nFactoryFirst = 0;
    int nFactorySecond = 0;
    // Out: "Reset Defaults" was pressed.
    bool bDefaultsReset = false;
    bool bHideFirstRow = false;
    bool bHideSecondRow = false;
    bool bHideNone = true;
    bool bDefaultNone = false;
    // In and out.
    int nFirst = 0;
    int nSecond = 0;
    bool bApplyToAll = false;
    bool bNone = false;
    // Out: "Apply these settings in for all future files?".
    bool bFutureFiles = false;

    // Values outside the sliders' range are taken to the nearest end, as a
    // slider shows them.
    void ClampValues();
    // A slider moved to `value`; the other follows when the order demands.
    void MoveFirst(int value);
    void MoveSecond(int value);
    void BackToDefault();
    void ResetDefaults();
    // The second slider is usable unless "None" is shown and ticked.
    bool SecondEnabled() const { return bHideNone || !bNone; }
};
