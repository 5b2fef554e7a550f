#pragma once
// The program's sign recognition: the recognition of a page hands it the
// page's barlines, then has it recognise the page's signs, notes and rests
// into the score. It keeps a localizer for the one page in progress, made
// at the page's first barline (or at its recognition) and dropped when the
// page is done.

#include "recognition/signs/sign_recognition.h"

#include <memory>

class CLocalizer;

class CSignRecognizer : public ISignRecognizer
{
public:
    CSignRecognizer();
    ~CSignRecognizer() override;
    CSignRecognizer(const CSignRecognizer&) = delete;
    CSignRecognizer& operator=(const CSignRecognizer&) = delete;

    void AddBarline(int staff, const SRect& rect, int spaceRow) override;
    int RecognizeSigns(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                       PageBarlines& barlines, RecognitionJob& job) override;

private:
    CLocalizer& PageLocalizer();

    std::unique_ptr<CLocalizer> m_pLocalizer;
};
