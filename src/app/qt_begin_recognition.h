#pragma once
// Begin Recognition and Recognition Options shown over Qt Widgets: files
// chosen with the file dialog, PDF files converted beside themselves, and
// the options the user sets kept in the program's "VOVDocument" block,
// where the recognition reads them and the settings keep them.

#include "app/begin_recognition_seam.h"

class CQtBeginRecognition : public IBeginRecognition
{
public:
    bool Run(CPageList& list) override;
    bool RunOptions() override;
    // The Thresholding dialog.
    int AskThreshold(int proposedLevel) override;
};
