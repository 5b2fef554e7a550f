// Feeds arbitrary bytes to the score-file reader; whatever it accepts must
// also write back.

#include "platform/message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// Answers every question with its first button (Yes: skip unknown records)
// without printing.
struct SilentMessageBox : platform::IMessageBox {
    platform::MsgAnswer Show(const platform::Message& message) override
    {
        return platform::FirstButtonAnswer(message.buttons);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SilentMessageBox box;
    static const bool installed = (platform::SetMessageBox(&box), true);
    (void)installed;

    CEMFDoc doc;
    if (!doc.CreateScore())
        return 0;
    CVovFile file(std::vector<std::uint8_t>(data, data + size));
    if (ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack) != VovError::None)
        return 0;
    CVovFile out;
    if (WriteVovFile(*doc.GetScore(), out, &doc.m_DrumTrack) != VovError::None)
        __builtin_trap();
    return 0;
}
