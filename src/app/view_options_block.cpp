/*
 * Copies view options between the shared settings block and the score panes. A pane is filled by
 * loadInto, both when a window loads its options and when a change is spread to the open windows;
 * StoreViewOptions is the way back. A change therefore has to be stored before it is applied to
 * the windows, or their panes reload the old values. The chord font and colour are read from and
 * written to the same block directly.
 */
#include "app/view_options_block.h"

#include "app/app.h"
#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/document.h"
#include "app/emf_splitter.h"
#include "app/score_view.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"

#include <algorithm>
#include <span>
#include <vector>

namespace
{

std::span<std::uint8_t> blockBytes()
{
    return {g_VovViewBlock.Data(), VovViewBlock::kSize};
}

void loadInto(CEMFView& view)
{
    view.Staves().m_Options.Decode(blockBytes());
    view.Staves().m_bRehearsalLetters = (g_VovViewBlock.Byte(kVovViewRehearsalLetters) & 1) != 0;
    view.m_bHintBoxOption = TestAppFlag(kAppFlagHintBox);
}

} // namespace

void LoadViewOptions(CEMFView& view)
{
    loadInto(view);
}

void StoreViewOptions(CEMFView& view)
{
    view.Staves().m_Options.Encode(blockBytes());
    const std::uint8_t rehearsal = g_VovViewBlock.Byte(kVovViewRehearsalLetters);
    // Replaces bit 0 and keeps the byte's other seven: 0x06 with letters on becomes 0x07.
    g_VovViewBlock.SetByte(kVovViewRehearsalLetters,
                           static_cast<std::uint8_t>((rehearsal & ~1) |
                                                     (view.Staves().m_bRehearsalLetters ? 1 : 0)));
    SetAppFlag(kAppFlagHintBox, view.m_bHintBoxOption);
}

void ApplyViewOptionsToAllWindows(int hint, CDocument* document)
{
    // The given document goes first, even if the template does not hold it; the loop below skips
    // it so that its panes are not updated twice.
    std::vector<CDocument*> documents;
    if (document != nullptr)
        documents.push_back(document);
    CApp* app = GetApp();
    if (CDocTemplate* scores = app != nullptr ? app->GetDocTemplate(kDocKindScore) : nullptr)
        for (const std::unique_ptr<CDocument>& open : scores->GetDocuments())
            if (open.get() != document)
                documents.push_back(open.get());
    for (CDocument* each : documents)
        for (CView* view : each->GetViews()) {
            auto* window = dynamic_cast<CScoreView*>(view);
            CEMFView* notation = window != nullptr ? window->Window() : nullptr;
            if (notation == nullptr)
                continue;
            // The other pane's pointer may be null, which skips it.
            for (CEMFView* pane : {notation, notation->m_pOtherPane}) {
                if (pane == nullptr)
                    continue;
                // Options first, since the update may lay the pane out anew with them.
                loadInto(*pane);
                pane->OnUpdate(hint);
            }
        }
}

ChordFontChoice ChordFontOfBlock()
{
    return {DecodeChordFont(blockBytes()), g_VovViewBlock.Dword(kVovViewChordColour)};
}

void SetChordFontOfBlock(const ChordFontChoice& choice)
{
    // Negative values keep their two's complement bits: a height of -12 is stored as 0xFFFFFFF4.
    const auto setDword = [](std::size_t offset, std::int32_t value) {
        g_VovViewBlock.SetDword(kVovViewChordFont + offset, static_cast<std::uint32_t>(value));
    };
    setDword(kChordFontHeight, choice.m_Font.lfHeight);
    setDword(kChordFontWidth, choice.m_Font.lfWidth);
    setDword(kChordFontWeight, choice.m_Font.lfWeight);
    g_VovViewBlock.SetByte(kVovViewChordFont + kChordFontItalic, choice.m_Font.lfItalic ? 1 : 0);
    g_VovViewBlock.SetByte(kVovViewChordFont + kChordFontUnderline, choice.m_Font.lfUnderline ? 1 : 0);
    // The face keeps room for its ending zero.
    std::uint8_t* face = g_VovViewBlock.Data() + kVovViewChordFont + kChordFontFace;
    // Clearing the whole field first leaves no tail of a longer earlier name and supplies the
    // ending zero.
    std::fill(face, face + kChordFontFaceBytes, 0);
    const std::size_t length = std::min(choice.m_Font.lfFaceName.size(), kChordFontFaceBytes - 1);
    std::copy_n(choice.m_Font.lfFaceName.begin(), length, face);
    g_VovViewBlock.SetDword(kVovViewChordColour, choice.m_crColour);
}
