/*
 * Loads the auto-save options, lets a dialog edit a copy and stores them in the document block.
 * Cancel or a value out of range leaves the stored values as they were.
 */
#include "dialogs/auto_save_dlg.h"

#include "platform/vov_document_block.h"
#include "vovdoc/score_object.h"

namespace
{

// The rule's place in the "VOVDocument" block.
constexpr std::size_t kMinutesWord = 0;
constexpr std::size_t kActionsWord = 2;
constexpr std::size_t kModeByte = 8;

bool within(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

AutoSaveOptions LoadAutoSaveOptions()
{
    return AutoSaveOptions{AutoSaveRuleFromOptions(), AutoSaveFilePath()};
}

// The first failure ends the check, so bad minutes hide a bad path. Limits are inclusive, and an
// empty path passes.
AutoSaveField CheckAutoSaveOptions(const AutoSaveOptions& options)
{
    if (!within(options.m_Rule.m_nIntervalMinutes, kAutoSaveMinMinutes, kAutoSaveMaxMinutes))
        return AutoSaveField::Minutes;
    if (!within(options.m_Rule.m_nActions, kAutoSaveMinActions, kAutoSaveMaxActions))
        return AutoSaveField::Actions;
    if (options.m_strPath.size() > kAutoSaveMaxPath)
        return AutoSaveField::Path;
    return AutoSaveField::None;
}

int OnAutoSaveOptions(IAutoSaveDialog& dialog)
{
    AutoSaveOptions options = LoadAutoSaveOptions();
    if (!dialog.DoModal(options) || CheckAutoSaveOptions(options) != AutoSaveField::None)
        return 0;
    // The range check makes the casts of minutes and actions lossless: at most 60 and 5000.
    g_VovDocBlock.SetWord(kMinutesWord, static_cast<std::uint16_t>(options.m_Rule.m_nIntervalMinutes));
    g_VovDocBlock.SetWord(kActionsWord, static_cast<std::uint16_t>(options.m_Rule.m_nActions));
    g_VovDocBlock.SetByte(kModeByte, static_cast<std::uint8_t>(options.m_Rule.m_nMode));
    AutoSaveFilePath() = options.m_strPath;
    return 1;
}
