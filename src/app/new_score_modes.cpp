#include "app/new_score_modes.h"

#include "app/app_flags.h"
#include "dialogs/new_doc_dialog.h"
#include "editing/editor_state.h"
#include "images/bitmap_layout.h"
#include "images/image_handle.h"
#include "images/image_record.h"
#include "images/image_wrapper.h"
#include "images/page_list.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "platform/message_box.h"
#include "platform/vov_document_block.h"
#include "store/midi_link.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/commands/recognized_score.h"
#include "vovdoc/commands/score_sources.h"
#include "vovdoc/commands/visible_staves_builder.h"
#include "vovdoc/emf_doc.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

namespace
{

constexpr int kNewScoreTempo = 120;
// "Recognition failed or canceled"
constexpr int IDS_RECOGNITION_FAILED = 40;
// The commands posted after a recognition: the unify after recognition and
// the System Report.
constexpr int kIdUnifyAfterRecognition = 61473;
constexpr int kIdSystemReport = 61479;

// The recognition's conversion says whether the score held more voices
// than it plays: the flag is cleared before each recognition and read after.
void resetVoiceOverflow()
{
    if (IMidiLink* link = GetMidiLink())
        link->ResetVoiceOverflow();
}

bool voiceOverflowed()
{
    IMidiLink* link = GetMidiLink();
    return link != nullptr && link->GetVoiceOverflow();
}

void tellRecognitionFailed()
{
    platform::Message failure;
    failure.textId = IDS_RECOGNITION_FAILED;
    failure.icon = platform::MsgIcon::Warning;
    platform::ShowMessage(failure);
}

// A pending scan file: a part named by the file, then each of its pages,
// a grey page asking `askThreshold` for its level.
void AddImageFilePages(CPageList& list, const std::string& path,
                       const ThresholdQuestion& askThreshold)
{
    list.AddTail(std::make_unique<CPageEntry>(std::filesystem::path(path).stem().string(), 0,
                                              std::make_unique<CPageList>()));
    int count = 0;
    if (ImgGetPageCount(path.c_str(), &count) != kImgOk)
        return;
    for (int page = 1; page <= count; ++page) {
        auto entry = std::make_unique<CPageEntry>(path, page);
        entry->SetThresholdQuestion(askThreshold);
        list.AddTail(std::move(entry));
    }
}

// Byte of the "VOVDocument" block: the voices the recognition reads in a
// staff; 4 is without limits.
constexpr std::size_t kVoicesByte = 40;
constexpr std::uint8_t kVoicesUnlimited = 4;

// Resolutions outside this range are taken as unset rather than measured.
constexpr int kMinPageDpi = 100;
constexpr int kMaxPageDpi = 1200;

// Raises the list's largest page size (inches) to every page whose image
// loads with a believable resolution; the recognition lays its pages out on
// paper that holds the largest.
void MeasurePages(CPageList& list)
{
    bool first = true;
    for (CPageEntry* entry = list.GetHead(); entry != nullptr; entry = list.GetNext()) {
        if (entry->IsPartMarker())
            continue;
        // The image library's own reading of the stored resolution, so that a
        // page it wrote at 300 dpi reads back as 300.
        const ImageRecord* page = entry->GetImage().GetPage();
        const BitmapInfoHeader* info = page != nullptr ? ImageGetBitmapInfo(page) : nullptr;
        const int dpiX = ImageGetXDpi(page);
        const int dpiY = ImageGetYDpi(page);
        if (info != nullptr && dpiX >= kMinPageDpi && dpiX <= kMaxPageDpi && dpiY >= kMinPageDpi &&
            dpiY <= kMaxPageDpi) {
            list.m_dMaxPageWidth =
                std::max(list.m_dMaxPageWidth, info->biWidth / static_cast<double>(dpiX));
            list.m_dMaxPageHeight = std::max(list.m_dMaxPageHeight,
                                             std::abs(info->biHeight) / static_cast<double>(dpiY));
        }
        // The recognition loads each page again when it comes to it, but
        // the first, which it takes at once: reading and thresholding a
        // scan twice was a fifth of a one-page recognition.
        if (!first)
            entry->FreeImage();
        first = false;
    }
}

} // namespace

CNewScoreModes::CNewScoreModes(INewDocDialog* dialog) : m_pDialog(dialog)
{
    m_MidiConversion.m_fnNames = [](std::string& path, std::string& title) {
        return MidiLinkGetNotationNames(path, title) != 0;
    };
    m_MidiConversion.m_fnConvert = [this](CEMFDoc& target) {
        // The new score's own hidden MIDI document became the current one
        // when the score was made: the song to convert is the one that was
        // current before.
        if (m_pMidiSource != nullptr)
            m_pMidiSource->MakeCurrent();
        return MidiLinkConvertMidiToNotation(target.GetHeader(), target.GetScore());
    };
}

void CNewScoreModes::postCommand(int id) const
{
    if (m_fnPostCommand)
        m_fnPostCommand(id);
}

bool CNewScoreModes::RunNewDocumentDialog(CEMFDoc& doc)
{
    INewDocDialog defaultDialog;
    INewDocDialog& dialog = m_pDialog != nullptr ? *m_pDialog : defaultDialog;
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_nTempo = kNewScoreTempo;
    if (!dialog.DoModalNew(record))
        return false;
    return CreateFromNewDocDialog(doc, record) == 1;
}

void CNewScoreModes::SetRecognition(IBeginRecognition* dialog, RecognizePages recognize)
{
    m_pBeginRecognition = dialog;
    m_fnRecognize = std::move(recognize);
}

bool CNewScoreModes::preparePageList(CEMFDoc& doc, const std::string& scanFile)
{
    doc.m_pPageList = std::make_unique<CPageList>();
    // A pending scan is that file's pages, recognised with the options the
    // user then sets; otherwise the user picks the pages and the options.
    if (!scanFile.empty()) {
        AddImageFilePages(*doc.m_pPageList, scanFile, [this](int proposedLevel) {
            return m_pBeginRecognition->AskThreshold(proposedLevel);
        });
        if (!m_pBeginRecognition->RunOptions())
            return false;
    } else if (!m_pBeginRecognition->Run(*doc.m_pPageList)) {
        return false;
    }
    if (doc.m_pPageList->IsEmpty())
        return false;
    MeasurePages(*doc.m_pPageList);
    return true;
}

bool CNewScoreModes::Recognize(CEMFDoc& doc, const std::string& scanFile)
{
    if (!CanRecognize())
        return false;
    // Whatever the outcome, the page list lives only for this recognition.
    const auto dropList = std::unique_ptr<CEMFDoc, void (*)(CEMFDoc*)>(
        &doc, [](CEMFDoc* owner) { owner->m_pPageList.reset(); });
    if (!preparePageList(doc, scanFile) || !doc.CreateScore())
        return false;
    doc.m_bHasPageImages = 1;
    resetVoiceOverflow();
    int recognized = m_fnRecognize(doc);
    if (recognized >= 0 && RecognitionDroppedVoices(doc, voiceOverflowed()) &&
        g_VovDocBlock.Byte(kVoicesByte) != kVoicesUnlimited && wantsUnlimitedVoices()) {
        // Again from a fresh score, now reading every voice.
        g_VovDocBlock.SetByte(kVoicesByte, kVoicesUnlimited);
        resetVoiceOverflow();
        recognized = doc.CreateScore() ? m_fnRecognize(doc) : -1;
    }
    if (recognized < 0) {
        tellRecognitionFailed();
        doc.DeleteContents();
        return false;
    }
    SetUpRecognizedScore(doc, doc.m_pPageList->GetHead()->GetPath());
    // The recognised pages come up with the palettes at their default
    // places in the work area.
    TheEditorState().OffsetPaletteLayout();
    TheEditorState().SavePaletteLayout(false);
    postCommand(kIdUnifyAfterRecognition);
    postCommand(kIdSystemReport);
    return true;
}

bool CNewScoreModes::RecognizeIntoDocument(CEMFDoc& doc, const std::string& scanFile)
{
    if (!CanRecognize() || doc.GetScore() == nullptr)
        return false;
    const auto dropList = std::unique_ptr<CEMFDoc, void (*)(CEMFDoc*)>(
        &doc, [](CEMFDoc* owner) { owner->m_pPageList.reset(); });
    if (!preparePageList(doc, scanFile))
        return false;
    const int recognized = m_fnRecognize(doc);
    CleanUpAfterRecognition(doc);
    if (recognized < 0) {
        tellRecognitionFailed();
        return false;
    }
    SetUpRecognitionIntoDocument(doc);
    return true;
}

bool CNewScoreModes::wantsUnlimitedVoices()
{
    if (!TestAppFlag(kAppFlagAskDroppedVoices))
        return !TestAppFlag(kAppFlagDroppedVoicesAnswer);
    bool dontAskAgain = false;
    const bool again = m_fnAskDroppedVoices && m_fnAskDroppedVoices(dontAskAgain);
    SetAppFlag(kAppFlagDroppedVoicesAnswer, !again);
    if (dontAskAgain)
        SetAppFlag(kAppFlagAskDroppedVoices, false);
    return again;
}

bool CNewScoreModes::BuildFromVisibleStaves(CEMFDoc& doc)
{
    CEMFDoc* source = m_fnVisibleStavesSource ? m_fnVisibleStavesSource() : nullptr;
    return CreateFromVisibleStaves(doc, source, BuildFromNewScoreRequest) == 1;
}

bool CNewScoreModes::ImportNiff(CEMFDoc& doc, const std::string& path)
{
    return CanImportNiff() && CreateFromNiff(doc, m_fnImportNiff, path) != 0;
}

bool CNewScoreModes::ConvertMidi(CEMFDoc& doc)
{
    {
        const CFileBusyScope busy(doc);
        m_pMidiSource = GetCurrentMidiDoc();
        const int made = CreateFromMidi(doc, m_MidiConversion);
        m_pMidiSource = nullptr;
        if (made != 1)
            return false;
    }
    // A converted score has no file of its own yet: the user saves it first.
    postCommand(kIdFileSaveAs);
    return true;
}
