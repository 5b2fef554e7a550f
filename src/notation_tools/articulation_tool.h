#pragma once
// The articulation tool: the articulation or ornament of the palette's
// checked tool put on every selected stem of cursor 0's page at once (on
// the side of the stem the click chose), taken off again in Delete by
// Group, and Edit > Delete Selected Articulations, which clears every mark,
// trill and slur of the selection. A stem counts when it is marked or its
// system or page is selected; rests never count. Each pass is one edit of
// the whole score, reverted when it handled nothing.

#include "platform/rect.h"

#include <array>
#include <cstdint>
#include <optional>

class CScore;

// The tools that count as articulation tools, in the order they are tried.
inline constexpr std::array<int, 15> ArticulationTools = {
    16434, 16435, 16437, 16438, 16439, 16441, 16442, 16443,
    16444, 16445, 16446, 16440, 16436, 16549, 16550};

class CArticulationTool
{
public:
    // Binds the tool to the score and cursor; no tool, side or mode yet.
    void Init(CScore* score, int cursor);
    // With a point (page units): the checked tool on the selected stems
    // (Insert, Change) or off them (Delete by Group). Without one: Delete
    // Selected Articulations. 1 when a stem or marking was handled.
    int Apply(std::optional<SPoint> point);
    // The checked and enabled articulation tool under the edit mode; Legato
    // only in Delete by Group. 0 for none.
    int GetTool();

private:
    int applyAt(SPoint point);
    int deleteByGroup();
    int deleteSelected();
    // Runs `stave` on every stave of the cursor's page as one whole-score
    // edit; 1 when any stave handled anything.
    template <typename Stave> int pass(Stave&& stave);
    int applyToStaff(bool all);
    int deleteByGroupInStaff(bool all);
    int deleteSelectedInStaff(bool all);
    int setMark(int chord, int stem);
    int clearMark(int chord, int stem);
    int insertTrill(int chord, int stem);
    // Removes the trill or slur of the record at `offset` (start or end);
    // 1 when it went.
    int removeMarking(int offset, int type);
    void layoutChord(int chord, int stem);

    CScore* m_pScore = nullptr;
    int m_nCursor = 0;
    // 0 no side, 1 above the note, 2 below.
    int m_nSide = 0;
    std::uint32_t m_dwMode = 0;
    int m_nTool = 0;
};

// The articulation tool at a press of the score view (page units), cursor 0
// on the stave under it: 1 when it changed the score.
int ApplyArticulationAt(CScore& score, SPoint point);
// Edit > Delete Selected Articulations over cursor 0's page.
int DeleteSelectedArticulations(CScore& score);
