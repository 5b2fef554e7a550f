#pragma once
// A page recognised exactly as File > Recognize recognises it: the page in
// the Begin Recognition page list (a grey page read at the level the
// Thresholding dialog proposes), the program's recognition run and sign
// recognition with the program's settings, the recognised score set up and
// its MIDI image made by the program's score-to-MIDI link. Page files the
// program does not read itself are made ready first as a user makes them: a
// PNG scan saved as a grey TIFF file, a PDF file converted by the program's
// own PDF conversion.

#include "vovdoc/emf_doc.h"

#include <filesystem>
#include <memory>
#include <string>

class CScoreMidiLink;
class IMidiLink;

struct ProgramRecognition {
    std::unique_ptr<CEMFDoc> doc; // holds the recognised score when recognised
    bool recognised = false;
    double seconds = 0; // wall time of File > Recognize's run
    std::string failure;
};

// The program's score-to-MIDI link installed while it lives, as the
// program's start installs it.
class CProgramMidiLink
{
public:
    CProgramMidiLink();
    ~CProgramMidiLink();
    CProgramMidiLink(const CProgramMidiLink&) = delete;
    CProgramMidiLink& operator=(const CProgramMidiLink&) = delete;

private:
    std::unique_ptr<CScoreMidiLink> m_pLink;
    IMidiLink* m_pPrevious;
};

// Page files made ready for the recognition in a folder of their own, which
// goes with the object.
class CPageFiles
{
public:
    CPageFiles();
    ~CPageFiles();
    CPageFiles(const CPageFiles&) = delete;
    CPageFiles& operator=(const CPageFiles&) = delete;

    // The file the recognition reads for `image` (a TIFF or BMP file as it
    // is; a PNG scan as grey TIFF at `dpi`; a PDF file as the program's TIFF
    // of it); empty, with the reason in `failure`, when it cannot be made.
    std::string Ready(const std::filesystem::path& image, int dpi, std::string& failure);

private:
    std::filesystem::path m_Folder;
};

// Recognises page `page` (from 1) of `file` into a new score document.
ProgramRecognition RecognizeAsProgram(const std::string& file, int page);
