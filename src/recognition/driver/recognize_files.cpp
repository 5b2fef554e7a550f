// The page list recognised page by page into a new score part.

#include "recognition/driver/recognize_files.h"

#include "dialogs/instemp_file.h"
#include "images/recognition_options.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "recognition/driver/implied_tuplets.h"
#include "recognition/driver/recognised_parts.h"
#include "recognition/driver/recognition_host.h"
#include "recognition/driver/recognize_page.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/signs/sign_recognizer.h"
#include "store/midi_link.h"
#include "store/part_names.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_free.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace
{

// The mode the parts of a recognised score part are named in.
constexpr int kRecognisedPartsMode = 8;
// The leading bytes and the option byte a recognised score part starts with:
// the first puts the fourth's low seven bits in force as the stems a chord
// may hold (its voice limit), and the fourth's bit 7 is set above them.
constexpr std::uint8_t kRecognisedFirstByte = 8;
constexpr std::uint8_t kRecognisedFourthByte = 0x80;
constexpr std::uint8_t kRecognisedOptions = 4;
constexpr int kProgressEnd = 1000;
// The voice limit a voices setting outside 1..4 stands for: the built-in
// setting. A limit of 0 would refuse every second stem of a chord, and with
// it the lower voice of every two-voice staff.
constexpr std::uint8_t kDefaultVoiceLimit = 3;
constexpr std::uint8_t kMostVoices = 4; // a chord holds four stems at most

// Switches the undo journal and the MIDI refresh off for the run and back on
// however the run ends, and holds the progress display open meanwhile.
class CRecognitionRun
{
public:
    explicit CRecognitionRun(ScoreHeader* header) : m_pHeader(header)
    {
        m_SyncPause.emplace();
        SetUndoGate(header, 0);
        EnableUndo(header, 0);
        ProgressBegin(IDS_PROGRESS_RECOGNITION, true);
    }
    ~CRecognitionRun()
    {
        ProgressEnd();
        m_SyncPause.reset();
        SetUndoGate(m_pHeader, 1);
        EnableUndo(m_pHeader, 1);
    }
    CRecognitionRun(const CRecognitionRun&) = delete;
    CRecognitionRun& operator=(const CRecognitionRun&) = delete;

private:
    ScoreHeader* m_pHeader;
    std::optional<CMidiSyncPause> m_SyncPause;
};

std::string FileName(const char* path)
{
    const std::string text = path;
    const std::size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string PageText(const RecognitionJob& job)
{
    std::string text = "Recognition of file: \n" + FileName(job.m_szPath);
    if (job.m_nPageNumber > 1) {
        char page[32];
        std::snprintf(page, sizeof page, ", p.%d", job.m_nPageNumber);
        text += page;
    }
    return text + "\nPlease wait...";
}

void CopyName(char* to, std::size_t capacity, const std::string& from)
{
    std::strncpy(to, from.c_str(), capacity - 1);
    to[capacity - 1] = '\0';
}

// The stems a recognised chord may hold under the recognition's voices
// setting.
std::uint8_t VoiceLimit(std::uint8_t voicesSetting)
{
    return voicesSetting >= 1 && voicesSetting <= kMostVoices ? voicesSetting : kDefaultVoiceLimit;
}

// Inserts the new score part after the one selected, as the driver names
// and marks it, its chords held to the voices setting; false when the store
// refuses it.
bool InsertRecognisedPart(ScoreHeader* header, ScoreContext* context, const RecognitionJob& job,
                          const RecognitionSettings& settings)
{
    const int selected = GetScorePartIndex(context, 0);
    ResetCursor(context, 0);
    context->m_Format.m_awWords[0] = 1;
    if (selected >= 0)
        SelectScorePart(context, 0, selected);
    const std::string name = std::string("Part: ") + job.m_szPath;
    if (InsertScorePart(header, context, selected >= 0 ? kSelectNext : 0, name.c_str(), job.m_szPath) == 0)
        return false;
    ScorePart& part = *GetScoreCursor(context, 0)->m_pScorePart;
    part.m_Format.m_awWords[0] = 1;
    part.m_Master.m_nDefined = 1;
    part.m_bFlags = kRecognisedFirstByte;
    part.m_bFlags2 = static_cast<std::uint8_t>(kRecognisedFourthByte | VoiceLimit(settings.m_nVoices));
    part.m_bFlags3 = kRecognisedOptions;
    // The score part keeps its name; its first staff part starts with an
    // empty one of its own until the parts are named.
    SetPartNames(context, 0, 0, "", "");
    context->m_szTitle[0] = '\0';
    context->m_szSubtitle[0] = '\0';
    return true;
}

} // namespace

int RecognizeFiles(ScoreHeader* header, IRecognitionHost& host, const RecognitionSettings& settings,
                   ISignRecognizer& signs)
{
    ScoreContext* context = GetActiveScoreContext(header);
    if (context == nullptr)
        return 0;
    LoadInstrumentTemplates(GetInstrumentTemplates(context));
    CRecognitionRun run(header);
    RecognitionJob job;
    int entry = host.ApplyPageLayout(job, kFirstPage, 0);
    if (!InsertRecognisedPart(header, context, job, settings))
        return -1;
    const int part = GetScorePartIndex(context, 0);
    // A first entry without an image names the score part.
    if (entry == kPageListMarker)
        CopyName(GetScoreCursor(context, 0)->m_pScorePart->m_szName, sizeof(ScorePart::m_szName), job.m_szPath);
    int recognised = 0;
    PageFormat kept{};
    bool secondAttempt = false;
    bool cancelled = false;
    entry = host.ApplyPageLayout(job, kNextPage, 0);
    while (entry == kPageListImage && !cancelled) {
        ProgressSetPos(0);
        if (ProgressSetText(PageText(job)) == 0)
            return -1;
        job.m_nSkewRatio = 0;
        job.m_nStopOnSkew = secondAttempt ? 0 : 1;
        // Set for each page: the host starts the job afresh on the first.
        job.m_Settings = settings;
        bool inserted = false;
        const int result = RecognizePage(header, context, job, host, signs, inserted);
        bool retry = false;
        if (result != 0) {
            host.SetStaveValue(job.m_nStaveValue);
            NormalisePageFormat(context, job);
            kept = *GetEffectivePageFormat(context, 0);
        } else {
            // Only the page this attempt inserted goes; the page before it
            // stays when the score part had no room for another.
            if (inserted)
                DeletePage(header, context);
            retry = job.m_nSkewRatio != 0 && !secondAttempt;
            if (!retry && platform::ShowMessage(IDS_REC_PAGE_FAILED, IDS_REC_WARNING_CAPTION,
                                                platform::MsgButtons::OkCancel,
                                                platform::MsgIcon::Warning) == platform::MsgAnswer::Cancel) {
                recognised = 0;
                cancelled = true;
            }
        }
        recognised += result;
        if (ProgressSetPos(kProgressEnd) == 0)
            return -1;
        if (GetCursorLevel(context, 0) >= SL_SYSTEM)
            UnselectSystem(context, 0);
        secondAttempt = retry;
        entry = retry ? host.ApplyPageLayout(job, job.m_nSkewRatio, kRotatedPage)
                      : host.ApplyPageLayout(job, kNextPage, 0);
    }
    if (GetCursorLevel(context, 0) >= SL_SYSTEM)
        UnselectSystem(context, 0);
    ResetCursor(context, 0);
    SelectScorePart(context, 0, part);
    if (recognised == 0) {
        DropScorePart(header, context);
        return -1;
    }
    // The score part and the score take the last page's format.
    GetScoreCursor(context, 0)->m_pScorePart->m_Format = kept;
    context->m_Format = kept;
    NameRecognisedParts(context, 0, kRecognisedPartsMode, host.PartLinking());
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, part) != 0 && SelectPage(context, 0, 0) != 0 && SelectSystem(context, 0, 0) != 0)
        SelectStave(context, 0, 0);
    host.InsertEmptyRests(context);
    // Tuplets the page leaves unnumbered are tuplets all the same: read
    // only where the user asks for tuplets at all.
    if ((settings.m_wFlags & kRecTriplets) != 0)
        ImplyTuplets(context, part);
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, part) == 0 || SelectPage(context, 0, 0) == 0 ||
        SelectSystem(context, 0, 0) == 0 || SelectStave(context, 0, 0) == 0)
        return -1;
    CopyCursorPath(context, 0, 1);
    return recognised;
}

int RecognizeFiles(ScoreHeader* header, IRecognitionHost& host, const RecognitionSettings& settings)
{
    CSignRecognizer signs;
    return RecognizeFiles(header, host, settings, signs);
}
