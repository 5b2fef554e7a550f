#pragma once
// The localizer's interface driven in the sign driver's order on an engraved
// page, with what the sign searches would find taken from the page's truth:
// given to the driver as its sign recognition, so that the recognition
// driver analyses the page, makes its systems and hands over the barlines
// as it does for the program, and this driver then adds the truth's clefs,
// keys and time signatures, classifies the sign candidates, collects each
// staff's stem candidates measure by measure in bands cut from the staff
// table FillStaffTableFromTruth makes, runs the passes, masks, reconciles,
// finds the line symbols, writes the page and frees the localizer.

#include "recognition/localizers/localizer.h"
#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/signs/sign_recognition.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CReplayedSigns : public ISignRecognizer
{
public:
    // `page` names the engraved page whose truth is replayed; its time
    // signatures are written numerator / denominator (0 / 4 the common-time
    // sign).
    CReplayedSigns(const std::string& page, int numerator, int denominator);
    ~CReplayedSigns() override;
    CReplayedSigns(const CReplayedSigns&) = delete;
    CReplayedSigns& operator=(const CReplayedSigns&) = delete;

    void AddBarline(int staff, const SRect& rect, int spaceRow) override;
    int RecognizeSigns(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                       PageBarlines& barlines, RecognitionJob& job) override;

    const nlohmann::json& Truth() const { return m_truth; }

    // Called as the page is handed to the localizer (before the truth's
    // signs).
    std::function<void()> m_BeforeHandOver;
    // Called with the page as the localizer's part of the page begins
    // (before LocMarkSystemBoundaries), and after LocFree.
    std::function<void(const CRecognitionPage& page)> m_BeforePasses;
    std::function<void()> m_AfterFree;
    // Called right after LocMaskRecognised with the masked page and the
    // localizer as masking left them.
    std::function<void(const CRecognitionPage& page, const CLocalizer& localizer)> m_AfterMasking;
    // Called before LocWriteToScore with what the localizer will write.
    std::function<void(const CLocalizer& localizer)> m_BeforeWrite;

private:
    void AddTruthSigns(int staves);
    void CollectStems(CRecognitionPage& page, PageStaffTable& table);

    nlohmann::json m_truth;
    int m_nNumerator;
    int m_nDenominator;
    std::unique_ptr<CLocalizer> m_pLocalizer;
    // The work lists lent to the staves as transfer buffers: they outlive
    // the passes, as the sign driver's do.
    std::vector<std::vector<std::int16_t>> m_lists;
    SignWorkBuffers m_buffers{};
};
