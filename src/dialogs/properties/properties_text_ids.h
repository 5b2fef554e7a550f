/*
 * Names the numbers that the properties dialogs hand to UiText for their captions, buttons and
 * labels, so the dialog code holds no wording of its own.
 */
#pragma once
// String ids of the properties dialogs' captions and controls.

inline constexpr int kIdsTrillPropertiesCaption = 46802;
inline constexpr int kIdsArpeggioPropertiesCaption = 46803;
inline constexpr int kIdsNone = 46805;
// This id and the next two are used by both the two-value dialog and Trill Properties, so a
// changed number alters both.
inline constexpr int kIdsBackToDefault = 46806;
inline constexpr int kIdsResetDefaults = 46807;
inline constexpr int kIdsFutureFilesQuestion = 46808;
inline constexpr int kIdsResetDefaultsLower = 46809;
inline constexpr int kIdsFutureFiles = 46810;
inline constexpr int kIdsLeftBeam = 46811;
inline constexpr int kIdsRightBeam = 46812;
inline constexpr int kIdsFixedDuration = 46813;
inline constexpr int kIdsVariableDuration = 46814;
inline constexpr int kIdsFixedDivisions = 46815;
inline constexpr int kIdsPermutationValue = 46816;
inline constexpr int kIdsAllTrills = 46817;
inline constexpr int kIdsNoArpeggio = 46818;
inline constexpr int kIdsHalfArpeggio = 46819;
inline constexpr int kIdsFullArpeggio = 46820;
inline constexpr int kIdsAllArpeggios = 46821;
