/*
 * Turns one export request into files: it chooses between one combined form and one form per score
 * part, has the caller's builder fill each, and saves it under its own name. A failure is shown to
 * the user at the point where it happens, so the code that comes back is for control flow and
 * needs no second message.
 */
#include "niff/niff_export_files.h"

#include "niff/niff_bytes.h"
#include "niff/niff_file.h"
#include "niff/niff_form.h"
#include "niff/score_part_file_name.h"
#include "platform/message_box.h"

namespace
{

int failed(int result, const std::string& path, std::string reason)
{
    platform::Message message;
    message.textId = IDS_NIFF_NOT_WRITTEN;
    message.buttons = platform::MsgButtons::Ok;
    message.icon = platform::MsgIcon::Error;
    message.args = {path};
    message.detail = std::move(reason);
    platform::ShowMessage(message);
    return result;
}

int writeOne(const std::string& path, std::uint32_t formType, int scorePart,
             const NiffFileBuilder& build)
{
    CNiffForm form(formType);
    // A form that already failed in its constructor never reaches the builder.
    const bool built = !form.HasError() && build(form, scorePart);
    // Tested before the builder's own verdict: a recorded form error gives the more exact reason,
    // and a builder that returned true cannot hide it.
    if (form.HasError())
        return failed(kNiffExportNotBuilt, path, NiffErrorText(form.Error()));
    if (!built)
        return failed(kNiffExportNotBuilt, path, "a symbol of the score could not be converted");
    std::string error;
    if (!SaveNiffFile(form, path, &error))
        return failed(kNiffExportNotWritten, path, error);
    return kNiffExportDone;
}

} // namespace

int WriteNiffFiles(const std::string& path, int scoreParts, bool singleFile,
                   const NiffFileBuilder& build)
{
    if (singleFile)
        return writeOne(path, NiffFourCC("FFIN"), -1, build);
    if (scoreParts == 1)
        return writeOne(path, NiffFourCC("NIFF"), 0, build);
    // With three score parts the builder sees 0, 1 and 2; with none the loop does not run and the
    // export counts as done.
    for (int part = 0; part < scoreParts; ++part)
        if (const int result =
                writeOne(MakeScorePartFileName(path, part), NiffFourCC("NIFF"), part, build);
            result != kNiffExportDone)
            return result;
    return kNiffExportDone;
}
