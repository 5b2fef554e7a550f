#pragma once
// Begin Recognition shown over Qt Widgets: files chosen with the file
// dialog, PDF files converted beside themselves, the options the user sets
// kept for the next recognition of this run.

#include "app/begin_recognition_seam.h"
#include "images/recognition_options.h"

class CQtBeginRecognition : public IBeginRecognition
{
public:
    bool Run(CPageList& list) override;

private:
    RecognitionOptions m_Options;
};
