#pragma once
// Clean-up after recognition, fourth pass: a slur curving above the notes
// that runs into a beam is lifted clear of the beam's top.

#include "score_passes/score_pass.h"
#include "store/srect.h"

#include <array>

class CSlurBeamPass : public CScorePass
{
public:
    explicit CSlurBeamPass(CScore& score) : CScorePass(score) {}

protected:
    int Process() override;

private:
    struct Kept {
        int nOffset = -1;
        SRect box{};
    };
    // Keeps the record among the last two of its kind.
    static void keep(std::array<Kept, 2>& kept, int offset, const SRect& box);
    // Lifts the slur at the offset clear of the beam box when it curves
    // above the notes.
    void clear(int slur, const SRect& beam);

    std::array<Kept, 2> m_aSlurs;
    std::array<Kept, 2> m_aBeams;
};
