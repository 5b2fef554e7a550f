#pragma once
// An engraved page recognised into a new score up to its barline records:
// the page analysed, its systems and staves made in a score, its barline
// rows written; with the page's truth and its image as the recognition job
// holds it.

#include "engraved_pages.h"

#include "images/image_list.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_page.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

class CRecognisedPage
{
public:
    // `edit` may change the page's pixels (knowing its truth) before the
    // page is analysed.
    using Edit = std::function<void(CTestPage&, const nlohmann::json&)>;
    explicit CRecognisedPage(const std::string& name, const Edit& edit = {});
    ~CRecognisedPage();
    CRecognisedPage(const CRecognisedPage&) = delete;
    CRecognisedPage& operator=(const CRecognisedPage&) = delete;

    // Analysis, systems and barline records; 1 when every step succeeds.
    int Recognise();

    const nlohmann::json& Truth() const { return m_truth; }
    CRecognitionPage& Analysis() { return m_analysis; }
    // The job of the page, its image the page's first image.
    RecognitionJob& Job() { return m_job; }

    RecordingMidiLink link;
    TestScore score{ScoreShape{1, 1, 0, 0}};

private:
    PageDescriptor m_previous;
    nlohmann::json m_truth;
    ImageListPtr m_image;
    CTestPage m_page;
    CRecognitionPage m_analysis;
    RecognitionJob m_job;
};
