#pragma once
// The folders of the user's own files, as the desktop names them.

#include <string>

namespace platform
{

// Where the program first offers to keep and look for the user's files
// (scores, MIDI files, page images, the manual) before one was used: the
// desktop's documents folder when it exists, else the home folder. Never
// the program's own folder, which holds what was installed or built.
std::string UserDocumentsFolder();

} // namespace platform
