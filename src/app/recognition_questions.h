#pragma once
// The question a recognition asks when it dropped notes of a third or
// fourth voice.

// "&Continue" (false) or "&Re-Recognize" (true) without voice limits, with
// "Do not display this dialog box in the future".
bool AskReRecognize(bool& dontAskAgain);
