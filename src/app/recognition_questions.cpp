#include "app/recognition_questions.h"

#include "app/msg_box_ex.h"

namespace
{

constexpr int IDS_PROGRAM_TITLE = 12;
// "Notes belonging to a 3rd or 4th voice were detected and dropped. ..."
constexpr int IDS_DROPPED_VOICES = 127;
// "Do not display this dialog box in the future"
constexpr int IDS_DONT_DISPLAY_AGAIN = 30;
// The answer of the box's second button.
constexpr int kSecondButton = 7;

} // namespace

bool AskReRecognize(bool& dontAskAgain)
{
    int check = 0;
    const int answer = MsgBoxEx2(IDS_PROGRAM_TITLE, IDS_DROPPED_VOICES, IDS_DONT_DISPLAY_AGAIN,
                                 "&Continue", "&Re-Recognize", nullptr, &check);
    dontAskAgain = check != 0;
    return answer == kSecondButton;
}
