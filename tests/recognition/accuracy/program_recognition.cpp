/*
 * Runs the program's recognition on one page without a user, by standing in for its dialogs with
 * classes that give fixed answers. Page files are first made readable in a temporary folder, PNG
 * through ImageMagick and PDF through the program's own conversion, and the resulting path is what
 * a recognition run takes. A separate guard object swaps in the score-to-MIDI link and puts the
 * former one back. Failures come back as text beside an empty path or a false flag.
 */
#include "program_recognition.h"

#include "app/new_score_modes.h"
#include "app/recognize_document.h"
#include "images/page_list.h"
#include "images/pdf_to_tiff.h"
#include "midi/conversion/score_midi_link.h"
#include "platform/ghostscript_process.h"
#include "store/midi_link.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace
{

// Begin Recognition as a user answers it with one page: the part named by
// the file, the page, every question answered as proposed.
class COnePage : public IBeginRecognition
{
public:
    COnePage(std::string file, int page) : m_File(std::move(file)), m_nPage(page) {}
    bool Run(CPageList& list) override
    {
        // The part's entry goes in before the page's, named by the file's stem, with page 0 and an
        // empty list of its own.
        list.AddTail(std::make_unique<CPageEntry>(std::filesystem::path(m_File).stem().string(), 0,
                                                  std::make_unique<CPageList>()));
        auto entry = std::make_unique<CPageEntry>(m_File, m_nPage);
        // The callback holds `this`, so this object must outlive any use of the entry's question.
        entry->SetThresholdQuestion([this](int proposed) { return AskThreshold(proposed); });
        list.AddTail(std::move(entry));
        return true;
    }
    bool RunOptions() override { return true; }
    int AskThreshold(int proposedLevel) override { return proposedLevel; }

private:
    std::string m_File;
    int m_nPage;
};

// The PDF conversion's questions answered as a user converting a new file
// does, with no notice shown.
class CQuietPdfDialogs : public IPdfConversionDialogs
{
public:
    ExistingTiffChoice AskExistingTiff(const std::string&) override
    {
        return ExistingTiffChoice::ConvertAgain;
    }
    std::unique_ptr<CConversionNotice> ShowNotice(const std::string&, const std::string&) override
    {
        return nullptr;
    }
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// The initialisers run in the order the members are declared, so the link exists before its
// address is installed.
CProgramMidiLink::CProgramMidiLink()
    : m_pLink(std::make_unique<CScoreMidiLink>()), m_pPrevious(SetMidiLink(m_pLink.get()))
{
}

CProgramMidiLink::~CProgramMidiLink()
{
    // Runs before the members are destroyed, so the installed pointer is moved off the link while
    // the link still lives.
    SetMidiLink(m_pPrevious);
}

// The process id in the folder's name keeps test runs going on at once out of each other's files.
CPageFiles::CPageFiles()
    : m_Folder(std::filesystem::temp_directory_path() /
               ("orvanta-accuracy-" + std::to_string(::getpid())))
{
    std::filesystem::create_directories(m_Folder);
}

CPageFiles::~CPageFiles()
{
    // The overload taking an error code reports a failed removal there instead of throwing, as an
    // exception must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

std::string CPageFiles::Ready(const std::filesystem::path& image, int dpi, std::string& failure)
{
    if (!std::filesystem::exists(image)) {
        failure = image.string() + " is missing";
        return {};
    }
    const std::string extension = Lower(image.extension().string());
    // Named by the stem alone, so the images given to one object need distinct stems: a.png and
    // a.pdf would both become a.tif.
    const std::filesystem::path made = m_Folder / (image.stem().string() + ".tif");
    if (extension == ".png") {
        // A file made earlier is handed back as it stands, without looking at `dpi` again.
        if (std::filesystem::exists(made))
            return made.string();
        // A grey scan as a scanner saves it; the recognition asks for its
        // level when it reads it.
        const std::string command = "convert '" + image.string() +
                                    "' -colorspace Gray -depth 8 -density " + std::to_string(dpi) +
                                    " -units PixelsPerInch -compress None '" + made.string() + "'";
        if (std::system(command.c_str()) != 0) {
            failure = "ImageMagick did not make " + made.string();
            return {};
        }
        return made.string();
    }
    if (extension == ".pdf") {
        if (std::filesystem::exists(made))
            return made.string();
        CQuietPdfDialogs dialogs;
        platform::CGhostscriptProcess ghostscript;
        if (!ConvertPdfToTiff(image.string(), made.string(), dialogs, ghostscript)) {
            failure = "the PDF conversion failed: " + ghostscript.Output();
            return {};
        }
        return made.string();
    }
    return image.string();
}

ProgramRecognition RecognizeAsProgram(const std::string& file, int page)
{
    ProgramRecognition run;
    run.doc = std::make_unique<CEMFDoc>();
    // Declared before the run and kept to the end of the function, since the modes hold its
    // address while they recognise.
    COnePage dialog(file, page);
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, RecognizeDocumentPages);
    // A steady clock does not jump when the system time is set, so the difference is true elapsed
    // time; setting up the document and dialog falls outside it.
    const auto start = std::chrono::steady_clock::now();
    run.recognised = modes.Recognize(*run.doc, "");
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.recognised)
        run.failure = "File > Recognize made no score";
    return run;
}
