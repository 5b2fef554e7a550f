#pragma once
// The program's one IScorePasses. Each group of passes is answered by the
// part of the program that owns it, held here as a member; a group not yet
// built keeps the interface's default, which changes nothing. A further
// group is added as a member of this object, never as a second passes
// object installed over it.

#include "dialogs/chord_naming_pass.h"
#include "vovdoc/commands/recognition_cleanup.h"

class CProgramScorePasses : public IScorePasses
{
public:
    // The clean-up after recognition and Join Voices (src/score_passes).
    void RunPass(CScore& score, CleanUpPass pass) override;
    bool CanJoinVoices() const override { return true; }
    void JoinVoicesPass(CScore& score, int distance, int flag, int staffSpace) override;
    // The join of the marked chords, or with `distance` -1 the menu's
    // Vertical Alignment (the notation tools).
    void AlignVertically(CScore& score, int distance) override;
    // Each recognised slur takes the voice of the stems nearest its line.
    void FitRecognizedSlurs(CScore& score) override;

    // The chord symbols' labels from the chord library (the score dialogs).
    bool LoadChordLibrary() override { return m_Chords.Load(); }
    void RespellChordDiagram(std::uint8_t* record, std::uint8_t keyKind) override
    {
        m_Chords.Name(record, keyKind);
    }

private:
    CChordNamingPass m_Chords;
};

CProgramScorePasses& ProgramScorePasses();
