// The sign recognition of a page until the real one is installed.

#include "recognition/pages/page/sign_recognition.h"

namespace
{

class CNoSignRecognizer : public ISignRecognizer
{
public:
    void AddBarline(int, const SRect&, int) override {}
    int RecognizeSigns(CRecognitionPage&, ScoreContext*, PageStaffTable&, PageBarlines&,
                       RecognitionJob&) override
    {
        return 1;
    }
};

CNoSignRecognizer g_NoSigns;
ISignRecognizer* g_pSigns = nullptr;

} // namespace

ISignRecognizer* SetSignRecognizer(ISignRecognizer* recognizer)
{
    ISignRecognizer* previous = g_pSigns;
    g_pSigns = recognizer;
    return previous;
}

ISignRecognizer& GetSignRecognizer()
{
    return g_pSigns != nullptr ? *g_pSigns : g_NoSigns;
}
