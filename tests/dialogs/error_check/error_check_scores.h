#pragma once
// Score documents for the Error Check: a new document of 8 systems of one
// staff whose first stave gets the measures a test writes, and a host that
// answers with the open documents a test names.

#include "dialogs/error_check/error_check_host.h"
#include "dialogs/new_doc_dialog.h"
#include "store/records/record_view.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// One stem as a test writes it: voice, note value code (4 quarter), dots,
// whether it is a rest, and a tuplet ratio following it (0: none).
struct CheckStem {
    int voice = 0;
    std::uint8_t value = 4;
    int dots = 0;
    bool rest = false;
    int tupletActual = 0;
    int tupletNormal = 0;
};

class CheckedScore
{
public:
    CheckedScore()
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        EXPECT_EQ(CreateFromNewDocDialog(m_Doc, record), 1);
        m_pWriter = std::make_unique<StaveWriter>(context(), kWorkCursor);
        // A new score closes each stave with a barline; the tests write
        // their own measures.
        for (int system = 0; SelectStave(system); ++system)
            m_pWriter->RemoveBarlines();
        EXPECT_TRUE(SelectStave(0));
    }
    ~CheckedScore() { ResetCursor(context(), kWorkCursor); }

    CEMFDoc& Doc() { return m_Doc; }
    CScore& Score() { return *m_Doc.GetScore(); }
    ErrorCheckPosition& Position() { return Score().m_ErrorCheck; }

    // Selects the first stave of a system in the work cursor for writing.
    bool SelectStave(int system)
    {
        ScoreContext* c = context();
        ResetCursor(c, kWorkCursor);
        return ::SelectScorePart(c, kWorkCursor, 0) != 0 && ::SelectPage(c, kWorkCursor, 0) != 0 &&
               ::SelectSystem(c, kWorkCursor, system) != 0 && ::SelectStave(c, kWorkCursor, 0) != 0;
    }
    // Appends a time signature; its offset.
    int TimeSignature(int numerator, int denominator)
    {
        const int offset = m_pWriter->Record(OT_TMSG);
        SetTimeSignature(offset, numerator, denominator);
        return offset;
    }
    void SetTimeSignature(int offset, int numerator, int denominator)
    {
        TimeSignatureRecord& sign = TimeSignatureView(m_pWriter->At(offset));
        sign.m_bNumerator = static_cast<std::uint8_t>(numerator);
        sign.m_bDenominator = static_cast<std::uint8_t>(denominator);
    }
    void Barline(int measure)
    {
        m_nX += 40;
        BarlineView(m_pWriter->At(m_pWriter->Barline(m_nX))).m_nMeasure = static_cast<std::int16_t>(measure);
    }
    // A chord holding the stems, each followed by its tuplet.
    void Chord(const std::vector<CheckStem>& stems, bool grace = false)
    {
        m_nX += 40;
        for (const CheckStem& stem : stems) {
            StemPlan plan = stem.rest ? StemWithNotes({}, stem.voice) : StemWithNotes({132}, stem.voice);
            plan.value = stem.value;
            const int chord = m_pWriter->Chord(m_nX, {plan}, grace);
            const int stemOffset = chord + static_cast<int>(sizeof(ChordRecord));
            StemView(m_pWriter->At(stemOffset)).m_bDots = static_cast<std::uint8_t>(stem.dots);
            if (stem.tupletActual != 0 || stem.tupletNormal != 0) {
                TupletRecord& tuplet = TupletView(m_pWriter->At(m_pWriter->Record(OT_TUPL)));
                tuplet.m_abRatio[0] = static_cast<std::uint8_t>(stem.tupletActual);
                tuplet.m_abRatio[1] = static_cast<std::uint8_t>(stem.tupletNormal);
            }
        }
    }
    void Quarters(int count, int voice = 0)
    {
        for (int n = 0; n < count; ++n)
            Chord({CheckStem{voice}});
    }

private:
    ScoreContext* context() { return m_Doc.GetScore()->GetContext(); }

    CEMFDoc m_Doc;
    std::unique_ptr<StaveWriter> m_pWriter;
    int m_nX = 200;
};

// The open documents and the active one are the test's; the calls made are
// counted.
class TestErrorCheckHost : public IErrorCheckHost
{
public:
    CEMFDoc* ActiveScoreDocument() override { return m_pActive; }
    std::vector<CEMFDoc*> OpenScoreDocuments() override { return m_aOpen; }
    void LeaveEditModes() override { ++m_nModesLeft; }
    void RedrawViews(CEMFDoc&) override { ++m_nRedraws; }
    void ShowPosition(CEMFDoc&) override { ++m_nShown; }

    CEMFDoc* m_pActive = nullptr;
    std::vector<CEMFDoc*> m_aOpen;
    int m_nModesLeft = 0;
    int m_nRedraws = 0;
    int m_nShown = 0;
};
