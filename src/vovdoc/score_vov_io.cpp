/*
 * Writes scores to files, reads them back and turns failures into messages. Writing first builds
 * the whole file in a CVovFile and then commits it to the path, so a failed build does not reach
 * the commit. Reading opens the file first and parses it only when that succeeded. The stave
 * snapshots reset the work cursor and then go through the score's context.
 */
#include "platform/message_box.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_files.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"
#include "vovdoc/vovdoc_strings.h"

namespace
{

// `detail` names the file and the reason when they are known.
void showFileAccessFailure(std::string detail = {})
{
    platform::Message message;
    message.textId = IDS_VOV_FILE_ACCESS;
    message.icon = platform::MsgIcon::Error;
    message.detail = std::move(detail);
    platform::ShowMessage(message);
}

// Each known reason has its own text, and the others fall back to the general one. The path is
// passed as an argument of that text and the reason as its detail.
void showUnreadableFile(const std::string& path, platform::InputFileError error)
{
    platform::Message message;
    message.icon = platform::MsgIcon::Error;
    message.args.push_back(path);
    message.detail = platform::InputFileErrorText(error);
    switch (error) {
    case platform::InputFileError::NotRegular:
        message.textId = IDS_VOV_NOT_A_FILE;
        break;
    case platform::InputFileError::TooLarge:
        message.textId = IDS_VOV_FILE_TOO_LARGE;
        break;
    case platform::InputFileError::OutOfMemory:
        message.textId = IDS_VOV_FILE_OUT_OF_MEMORY;
        break;
    default:
        message.textId = IDS_VOV_CANNOT_READ;
        break;
    }
    platform::ShowMessage(message);
}

} // namespace

int CScore::WriteVov(const std::string& path, const CDrumPatternList* drums)
{
    std::string error;
    if (WriteVovQuietly(path, drums, error))
        return 1;
    // A write the user cancelled, or that ran out of memory, said so itself.
    if (!error.empty())
        showFileAccessFailure(path + ": " + error);
    return 0;
}

bool CScore::WriteVovQuietly(const std::string& path, const CDrumPatternList* drums,
                             std::string& error, bool showProgress)
{
    // Cleared first because WriteVov reads the text: false with an empty `error` means that
    // WriteVovFile failed, and no second message is shown. A failed commit can fill it.
    error.clear();
    CVovFile file;
    if (WriteVovFile(*this, file, drums,
                     showProgress ? VovWriteProgress::Shown : VovWriteProgress::Hidden) !=
        VovError::None)
        return false;
    return file.CommitTo(path, &error);
}

int CScore::ReadVov(const std::string& path, CDrumPatternList* drums)
{
    CVovFile file;
    const platform::InputFileError opened = file.OpenForReading(path);
    if (opened != platform::InputFileError::None) {
        showUnreadableFile(path, opened);
        return 0;
    }
    // Just the failure to open is shown by this method; a parsing error is reduced to 0.
    return ReadVovFile(*this, file, drums) == VovError::None ? 1 : 0;
}

int CScore::SaveStaves(char* name)
{
    // Without a context, or when the work cursor cannot be reset, nothing is saved and `name` is
    // not written. LoadStaves has the same precondition.
    ScoreContext* context = GetContext();
    if (context == nullptr || ResetCursor(context, kWorkCursor) == 0)
        return 0;
    return SaveStavesOfContext(context, name);
}

int CScore::LoadStaves(const char* name)
{
    ScoreContext* context = GetContext();
    if (context == nullptr || ResetCursor(context, kWorkCursor) == 0)
        return 0;
    return LoadStavesOfContext(context, name);
}
