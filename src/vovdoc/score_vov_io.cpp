#include "platform/message_box.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_files.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"
#include "vovdoc/vovdoc_strings.h"

namespace
{

void showFileAccessFailure()
{
    platform::ShowMessage(IDS_VOV_FILE_ACCESS, 0, platform::MsgButtons::Ok,
                          platform::MsgIcon::Error);
}

} // namespace

int CScore::WriteVov(const std::string& path, const CDrumPatternList* drums)
{
    CVovFile file;
    const VovError result = WriteVovFile(*this, file, drums);
    if (result != VovError::None)
        return 0;
    if (!file.CommitTo(path)) {
        showFileAccessFailure();
        return 0;
    }
    return 1;
}

int CScore::ReadVov(const std::string& path, CDrumPatternList* drums)
{
    CVovFile file;
    if (!file.ReadAll(path)) {
        showFileAccessFailure();
        return 0;
    }
    return ReadVovFile(*this, file, drums) == VovError::None ? 1 : 0;
}

int CScore::SaveStaves(char* name)
{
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
