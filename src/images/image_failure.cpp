#include "images/image_failure.h"

#include "images/image_strings.h"
#include "platform/message_box.h"

ImageFailure MakeImageFailure(int textId, std::initializer_list<std::string> args)
{
    return ImageFailure{textId, std::vector<std::string>(args)};
}

void ShowImageFailure(const ImageFailure& failure)
{
    if (failure.m_nTextId == 0)
        return;
    platform::ShowMessage(platform::Message{failure.m_nTextId, IDS_IMAGE_ERROR_CAPTION,
                                            platform::MsgButtons::Ok, platform::MsgIcon::Error,
                                            failure.m_args, {}});
}
