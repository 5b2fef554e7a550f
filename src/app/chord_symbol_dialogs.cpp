/*
 * Connects callers that hold a chord record to the chord symbol dialog and to the library lookup.
 * Each path packs the record with the two display bytes of the view options into one choice,
 * passes that on, then copies back what it needs. The display bytes are written only after the
 * dialog is accepted.
 */
#include "app/chord_symbol_dialogs.h"

#include "app/app_settings.h"
#include "app/view_options_block.h"
#include "dialogs/ui/chord_symbol_dlg.h"
#include "view/ui/emf_view.h"

#include <QApplication>

namespace
{

constexpr std::size_t kChordFlagsByte = 106;
constexpr std::size_t kChordScaleByte = 107;

ChordSymbolChoice choiceOver(const ChordDiagramRecord& record)
{
    ChordSymbolChoice choice;
    choice.m_Record = record;
    choice.m_nFlags = g_VovViewBlock.Byte(kChordFlagsByte);
    choice.m_nScale = g_VovViewBlock.Byte(kChordScaleByte);
    return choice;
}

// The dialog's flags and scale for every chord symbol, shown at once.
void storeDisplay(const ChordSymbolChoice& choice)
{
    g_VovViewBlock.SetByte(kChordFlagsByte, static_cast<std::uint8_t>(choice.m_nFlags));
    g_VovViewBlock.SetByte(kChordScaleByte, static_cast<std::uint8_t>(choice.m_nScale));
    ApplyViewOptionsToAllWindows(kHintInvalidateArea, nullptr);
}

bool runOn(ChordDiagramRecord& record)
{
    ChordSymbolChoice choice = choiceOver(record);
    if (!EditChordSymbol(choice, QApplication::activeWindow()))
        return false;
    // Reached only after OK, so a cancelled dialog leaves both the caller's record and the shared
    // display bytes as they were.
    record = choice.m_Record;
    storeDisplay(choice);
    return true;
}

} // namespace

bool CChordSymbolDialogs::EditChordSymbol(ChordDiagramRecord& diagram)
{
    return runOn(diagram);
}

bool CChordSymbolDialogs::EditChordDiagram(ChordDiagramRecord& diagram)
{
    return runOn(diagram);
}

void OpenGuitarChordLibrary(QWidget* parent)
{
    ChordSymbolChoice choice = choiceOver(ChordDiagramRecord{});
    // The edited chord itself is dropped here; only the flags and scale outlive the dialog.
    if (::EditChordSymbol(choice, parent))
        storeDisplay(choice);
}

void MatchChordSymbolFromLibrary(ChordDiagramRecord& record, bool ask)
{
    // Ask only when the library lacks the chord.
    constexpr int kAskWhenMissing = 1;
    constexpr int kNeverAsk = 0;
    ChordSymbolChoice choice = choiceOver(record);
    LookUpChordForTransposition(choice, ask ? kAskWhenMissing : kNeverAsk,
                                QApplication::activeWindow());
    // The lookup's result is ignored and the record is always copied back, without storing the
    // display bytes.
    record = choice.m_Record;
}
