/*
 * Puts recording doubles in the link table's global frames and timer slots for one test, then
 * unbinds its scores before restoring what stood there.
 */
#include "link_fixture.h"

LinkFixture::LinkFixture()
{
    m_Frames.m_Services.pTimer = m_pLibrary.get();
    m_Frames.m_Services.pControls = &m_Controls;
    m_Frames.m_Services.pSaveDialog = &m_Dialog;
    m_pPreviousFrames = SetMidiLinkFrames(&m_Frames);
    m_pPreviousTimer = SetMidiLinkTimer(&m_LinkTimer);
    MidiLinkEnable(1);
}

LinkFixture::~LinkFixture()
{
    MidiLinkEnable(1);
    for (const auto& score : m_aScores)
        MidiLinkRemoveDoc(score->header);
    SetMidiLinkTimer(m_pPreviousTimer);
    SetMidiLinkFrames(m_pPreviousFrames);
    PublishMidiThruTarget();
}

// Only scores held in m_aScores are unbound at the end.
CMidDoc* LinkFixture::Bind(TestScore& score)
{
    EXPECT_EQ(MidiLinkCreateDoc(score.header, score.context), 1);
    return MidiLinkFind(score.header, nullptr);
}
