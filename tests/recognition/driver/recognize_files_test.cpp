// The recognition driver: a page list of engraved pages recognised into a
// new score part, with the progress texts, the failure box, the barlines
// handed to the sign recognition, and the undo journal, MIDI refresh and
// progress display restored however the run ends.

#include "recognition/driver/document_page_host.h"
#include "recognition/driver/recognition_host.h"
#include "recognition/driver/recognition_units.h"
#include "recognition/driver/recognize_files.h"
#include "recognition/driver/recognize_page.h"
#include "recognition/pages/page/recognition_strings.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "images/page_list.h"
#include "images/image_record.h"
#include "images/recognition_options.h"
#include "platform/progress.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/sign_recognition.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_tree.h"
#include "store/vov_object.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"
#include "support/scripted_message_box.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A page list: a marker naming the part, then pages of engraved images
// (null: a blank page), each with its page number.
class CPageListDouble : public IRecognitionHost
{
public:
    struct Entry {
        Entry(std::string name, int page, std::string turnedName = {})
            : image(std::move(name)), pageNumber(page), turned(std::move(turnedName))
        {
        }
        std::string image; // engraved page name, "" for a blank page
        int pageNumber;
        std::string turned; // the page the document makes of it when asked to turn it
    };
    CPageListDouble(std::string path, std::vector<Entry> entries) : m_path(std::move(path)), m_entries(std::move(entries))
    {
        for (const Entry& entry : m_entries) {
            m_turned.push_back(entry.turned.empty() ? nullptr : Load(entry.turned));
            if (entry.image.empty()) {
                m_blanks.push_back(ImageNewBinary(3508, 2480));
                ImageSetXPelsPerMeter(m_blanks.back().get(), 11811);
                m_pages.push_back(m_blanks.back().get());
                continue;
            }
            m_pages.push_back(Load(entry.image));
        }
    }

    int ApplyPageLayout(RecognitionJob& job, int index, int mode) override
    {
        m_calls.push_back({index, mode});
        if (mode == 0 && index == kFirstPage) {
            job = {};
            m_next = 0;
        } else if (mode == 0) {
            ++m_next;
        }
        if (m_next >= static_cast<int>(m_entries.size()))
            return kPageListEnd;
        if (mode == kRotatedPage) {
            m_turns.push_back(index);
            job.m_pImage = m_turned[static_cast<std::size_t>(m_next)];
            return job.m_pImage != nullptr ? kPageListImage : kPageListEnd;
        }
        std::snprintf(job.m_szPath, sizeof job.m_szPath, "%s", m_path.c_str());
        job.m_nPageNumber = m_entries[static_cast<std::size_t>(m_next)].pageNumber;
        job.m_pImage = m_pages[static_cast<std::size_t>(m_next)];
        return kPageListImage;
    }

    std::vector<std::pair<int, int>> m_calls;
    std::vector<int> m_turns; // the skew ratio of each turn asked for

private:
    ImageRecord* Load(const std::string& name)
    {
        // An engraved page by name, or a file by its full path.
        const std::string file = name.front() == '/'
                                     ? name
                                     : (std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / (name + ".tif")).string();
        int code = 0;
        m_lists.push_back(ImageLoadFile(file.c_str(), &code));
        EXPECT_NE(m_lists.back(), nullptr) << file;
        return m_lists.back() != nullptr ? ImageListGet(m_lists.back().get(), 0) : nullptr;
    }

    std::string m_path;
    std::vector<Entry> m_entries;
    std::vector<ImageListPtr> m_lists;
    std::vector<ImageRecordPtr> m_blanks;
    std::vector<ImageRecord*> m_pages;
    std::vector<ImageRecord*> m_turned;
    int m_next = 0;
};

class RecordingProgress : public platform::IProgressWindow
{
public:
    RecordingProgress() : m_pPrevious(platform::SetProgressWindow(this)) {}
    ~RecordingProgress() override { platform::SetProgressWindow(m_pPrevious); }
    RecordingProgress(const RecordingProgress&) = delete;
    RecordingProgress& operator=(const RecordingProgress&) = delete;
    void Open(bool) override {}
    void Close() override {}
    void ShowMessage(const std::string& text) override { m_texts.push_back(text); }
    void ShowBar(int, int, int) override {}
    void Pump() override {}

    std::vector<std::string> m_texts;

private:
    platform::IProgressWindow* m_pPrevious;
};

class RecordingSigns : public ISignRecognizer
{
public:
    void AddBarline(int staff, const SRect& rect, int spaceRow) override
    {
        m_bars.push_back({staff, rect, spaceRow});
        m_order += 'b';
    }
    int RecognizeSigns(CRecognitionPage& page, ScoreContext*, PageStaffTable& table, PageBarlines&,
                       RecognitionJob& job) override
    {
        m_order += 's';
        m_pages.push_back(table.Count);
        m_settings.push_back(job.m_Settings);
        m_nUnit = page.RecUnit();
        return 1;
    }
    struct Bar {
        int staff;
        SRect rect;
        int spaceRow;
    };
    std::vector<Bar> m_bars;
    std::vector<int> m_pages; // staves of each page recognised
    int m_nUnit = 0;          // RecUnit of the last page recognised
    std::vector<RecognitionSettings> m_settings; // the settings each page was given
    // What the driver did, in order: 'b' a barline handed over, 's' a page's
    // signs recognised (and 'r' the staves recomputed, from CStaffNotingList).
    std::string m_order;
};

// A page list that notes in `order` each time the driver has the score
// part's staves recomputed, which it then does as any host does.
class CStaffNotingList : public CPageListDouble
{
public:
    CStaffNotingList(std::string path, std::vector<Entry> entries, std::string& order)
        : CPageListDouble(std::move(path), std::move(entries)), m_order(order)
    {
    }
    void RecalcPartStaves(ScoreContext* context, int scorePart) override
    {
        m_order += 'r';
        IRecognitionHost::RecalcPartStaves(context, scorePart);
    }

private:
    std::string& m_order;
};

// A score of one empty score part, selected at cursor 0: the new part goes
// after it.
struct RecognitionRun {
    RecognitionRun() { SelectScorePart(score.context, 0, 0); }
    RecordingMidiLink link;
    RecordingProgress progress;
    RecordingSigns signs;
    ScriptedMessageBox box;
    TestScore score{ScoreShape{1, 0, 0, 0}};
};

int SystemsOfPage(ScoreContext* context, int part, int page)
{
    ResetCursor(context, 0);
    SelectScorePart(context, 0, part);
    return SelectPage(context, 0, page) != 0 ? GetSystemCount(context, 0) : -1;
}

TEST(RecognizeFiles, TwoPagesBecomeANewScorePart)
{
    RecognitionRun run;
    CPageListDouble list("/scans/Suite.tif", {{"systems-1", 1}, {"systems-1", 1}, {"groups-1", 2}});
    // The host starts the job afresh on the first entry; every page still
    // gets the run's settings.
    const RecognitionSettings settings{.m_wFlags = kRecHymnal, .m_bHeavyBeams = true, .m_nArpeggioSpread = 90};
    const int result = RecognizeFiles(run.score.header, list, settings, run.signs);
    EXPECT_EQ(result, 2);
    ASSERT_EQ(run.signs.m_settings.size(), 2U);
    for (const RecognitionSettings& given : run.signs.m_settings) {
        EXPECT_EQ(given.m_wFlags, kRecHymnal);
        EXPECT_TRUE(given.m_bHeavyBeams);
        EXPECT_EQ(given.m_nArpeggioSpread, 90);
    }
    ScoreContext* context = run.score.context;
    ASSERT_EQ(GetScorePartCount(context), 2);
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 1);
    EXPECT_STREQ(GetScorePartName(context, 0), "Part: /scans/Suite.tif");
    EXPECT_EQ(GetPageCount(context, 0), 2);
    EXPECT_EQ(SystemsOfPage(context, 1, 0), 4);
    EXPECT_EQ(SystemsOfPage(context, 1, 1), 5);
    // The page texts: no page number on page 1.
    std::vector<std::string> pages;
    for (const std::string& text : run.progress.m_texts)
        if (text.rfind("Recognition of file:", 0) == 0)
            pages.push_back(text);
    EXPECT_EQ(pages, (std::vector<std::string>{"Recognition of file: \nSuite.tif\nPlease wait...",
                                               "Recognition of file: \nSuite.tif, p.2\nPlease wait..."}));
    EXPECT_TRUE(run.box.Calls().empty());
    EXPECT_EQ(run.signs.m_pages, (std::vector<int>{7, 14}));
    EXPECT_FALSE(platform::GetProgressState().open);
    EXPECT_EQ(run.score.header->m_nUndoEnabled, 1);
    EXPECT_EQ(run.score.header->m_nRecordGate, 1);
    EXPECT_EQ(GetScorePartIndex(context, 1), 1) << "cursor 1 on the new part's first stave";
    EXPECT_EQ(GetStaveIndex(context, 1), 0);
}

// A score document's page list walked for the driver: a part marker, then
// two engraved pages, each prepared by the document.
TEST(RecognizeFiles, AScoreDocumentsPageListFeedsTheDriver)
{
    const std::string pages[] = {(std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / "systems-1.tif").string(),
                                 (std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / "groups-1.tif").string()};
    CEMFDoc doc;
    doc.m_pPageList = std::make_unique<CPageList>();
    doc.m_pPageList->AddTail(std::make_unique<CPageEntry>("Suite", 0, std::make_unique<CPageList>()));
    for (const std::string& page : pages)
        doc.m_pPageList->AddTail(std::make_unique<CPageEntry>(page, 1));
    doc.m_pPageList->m_dMaxPageWidth = 8.5;
    doc.m_pPageList->m_dMaxPageHeight = 14.0;
    CDocumentPageHost host(doc);

    RecognitionJob job;
    ASSERT_EQ(host.ApplyPageLayout(job, kFirstPage, 0), kPageListMarker);
    EXPECT_STREQ(job.m_szPath, "Suite");
    EXPECT_EQ(job.m_pImage, nullptr);
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        ASSERT_EQ(host.ApplyPageLayout(job, kNextPage, 0), kPageListImage);
        EXPECT_EQ(job.m_szPath, page);
        EXPECT_EQ(job.m_nPageNumber, 1);
        ASSERT_NE(job.m_pImage, nullptr);
        EXPECT_EQ(ImageGetBitCount(job.m_pImage), 1);
        EXPECT_EQ(job.m_nStaffSizeClass, 3) << "legal paper";
        EXPECT_EQ(job.m_nStaffSizeFlag, 1) << "portrait";
        EXPECT_DOUBLE_EQ(job.m_dMinWidth, 8.5);
        EXPECT_DOUBLE_EQ(job.m_dMinHeight, 14.0);
    }
    EXPECT_EQ(host.ApplyPageLayout(job, kNextPage, 0), kPageListEnd);

    RecognitionRun run;
    EXPECT_EQ(RecognizeFiles(run.score.header, host, RecognitionSettings{}, run.signs), 2);
    ScoreContext* context = run.score.context;
    ASSERT_EQ(GetScorePartCount(context), 2);
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 1);
    EXPECT_STREQ(GetScorePartName(context, 0), "Suite");
    EXPECT_EQ(run.signs.m_pages, (std::vector<int>{7, 14}));
    // Nothing was recognised inside the measures, so the document's host
    // filled every one with a whole rest: each stave holds chords.
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    ASSERT_NE(SelectSystem(context, 0, 0), 0);
    ASSERT_NE(SelectStave(context, 0, 0), 0);
    int rests = 0;
    for (std::uint8_t* record = FirstObject(context, 0); record != nullptr;
         record = NextObject(context, 0))
        rests += GetObjectType(record) == OT_STEM ? 1 : 0;
    EXPECT_GT(rests, 0);

    // The recognised score saves as a score file and reads back whole.
    CScore written(run.score.header, context);
    CVovFile file;
    ASSERT_EQ(WriteVovFile(written, file, nullptr), VovError::None);
    CEMFDoc read;
    ASSERT_TRUE(read.CreateScore());
    CVovFile reading(file.Bytes());
    ASSERT_EQ(ReadVovFile(*read.GetScore(), reading, nullptr), VovError::None);
    ScoreContext* back = read.GetScore()->GetContext();
    ASSERT_EQ(GetScorePartCount(back), 2);
    ResetCursor(back, 0);
    ASSERT_NE(SelectScorePart(back, 0, 1), 0);
    EXPECT_STREQ(GetScorePartName(back, 0), "Suite");
    EXPECT_EQ(GetPageCount(back, 0), 2);
    ASSERT_NE(SelectPage(back, 0, 0), 0);
    ASSERT_NE(SelectSystem(back, 0, 0), 0);
    ASSERT_NE(SelectStave(back, 0, 0), 0);
    int restsBack = 0;
    for (std::uint8_t* record = FirstObject(back, 0); record != nullptr;
         record = NextObject(back, 0))
        restsBack += GetObjectType(record) == OT_STEM ? 1 : 0;
    EXPECT_EQ(restsBack, rests);
}

// Each staff's barlines reach the sign recognition in increasing x, each
// followed by the rows of the spaces that belong to it.
TEST(RecognizeFiles, BarlinesHandedOverStaffByStaff)
{
    RecognitionRun run;
    CPageListDouble list("groups.tif", {{"groups-1", 1}, {"groups-1", 1}});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, run.signs), 1);
    int staff = -1;
    int lastLeft = -1;
    int spaceRows = 0;
    int barlineLeft = 0;
    for (const RecordingSigns::Bar& bar : run.signs.m_bars) {
        if (bar.spaceRow == 1) {
            EXPECT_LE(std::abs(bar.rect.left - barlineLeft), 2 * run.signs.m_nUnit);
            ++spaceRows;
            continue;
        }
        if (bar.staff != staff) {
            EXPECT_GT(bar.staff, staff);
            staff = bar.staff;
            lastLeft = -1;
        }
        EXPECT_GT(bar.rect.left, lastLeft) << "staff " << staff;
        lastLeft = barlineLeft = bar.rect.left;
    }
    EXPECT_EQ(staff, 13);
    EXPECT_GT(spaceRows, 0) << "the piano and the staff group have barlines through their spaces";
}

// The driver runs the sign stage it is given, page after page in order:
// every barline of a page is handed over before the page's signs are
// recognised, and the score part's staves are recomputed after them.
TEST(RecognizeFiles, TheGivenSignStageRunsAfterEachPagesBarlines)
{
    RecognitionRun run;
    CStaffNotingList list("order.tif", {{"systems-1", 1}, {"systems-1", 1}, {"groups-1", 2}},
                          run.signs.m_order);
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, run.signs), 2);
    EXPECT_TRUE(std::regex_match(run.signs.m_order, std::regex("(b+sr){2}"))) << run.signs.m_order;
    EXPECT_EQ(std::count(run.signs.m_order.begin(), run.signs.m_order.end(), 'b'),
              static_cast<std::ptrdiff_t>(run.signs.m_bars.size()));
}

// A blank page is reported: OK goes on with the next page, Cancel ends the
// run with -1 and no new score part; either way the undo journal, the MIDI
// refresh and the progress display are restored.
TEST(RecognizeFiles, AFailedPageIsReported)
{
    struct Case {
        const char* name;
        platform::MsgAnswer answer;
        int result;
        int parts;
    };
    for (const Case& c : {Case{"OK", platform::MsgAnswer::Ok, 1, 2}, Case{"Cancel", platform::MsgAnswer::Cancel, -1, 1}}) {
        SCOPED_TRACE(c.name);
        RecognitionRun run;
        run.box.Script(c.answer);
        CPageListDouble list("mixed.tif", {{"", 1}, {"", 1}, {"systems-1", 2}});
        EXPECT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, run.signs), c.result);
        ASSERT_EQ(run.box.Calls().size(), 1u);
        EXPECT_EQ(run.box.Calls()[0].textId, IDS_REC_PAGE_FAILED);
        EXPECT_EQ(run.box.Calls()[0].captionId, IDS_REC_WARNING_CAPTION);
        EXPECT_EQ(run.box.Calls()[0].buttons, platform::MsgButtons::OkCancel);
        EXPECT_EQ(GetScorePartCount(run.score.context), c.parts);
        if (c.parts == 2) {
            ResetCursor(run.score.context, 0);
            SelectScorePart(run.score.context, 0, 1);
            EXPECT_EQ(GetPageCount(run.score.context, 0), 1) << "the failed page is gone";
        }
        EXPECT_FALSE(platform::GetProgressState().open);
        EXPECT_EQ(run.score.header->m_nUndoEnabled, 1);
        EXPECT_EQ(run.score.header->m_nRecordGate, 1);
    }
}

// A slanted page fails its first attempt without a message, is turned by
// the document with its skew ratio, succeeds and counts once; the MIDI link
// rebuilds the bar map once per new stave and once per page.
TEST(RecognizeFiles, ASlantedPageIsTurnedAndTriedOnce)
{
    RecognitionRun run;
    CPageListDouble list("slant.tif", {{"systems-1", 1}, {"systems_tilt_p15-1", 1, "systems-1"}});
    run.link.m_nBarMapRebuilds = 0;
    EXPECT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, run.signs), 1);
    ASSERT_EQ(list.m_turns.size(), 1u);
    EXPECT_NE(list.m_turns[0], 0);
    EXPECT_TRUE(run.box.Calls().empty());
    ResetCursor(run.score.context, 0);
    SelectScorePart(run.score.context, 0, 1);
    EXPECT_EQ(GetPageCount(run.score.context, 0), 1) << "the slanted attempt's page is gone";
    EXPECT_EQ(SystemsOfPage(run.score.context, 1, 0), 4);
    EXPECT_EQ(run.link.m_nBarMapRebuilds, 7 + 1);
}

TEST(RecognizeFiles, NothingRecognisedLeavesNoScorePart)
{
    RecognitionRun run;
    CPageListDouble list("only.tif", {{"", 1}});
    EXPECT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, run.signs), -1);
    EXPECT_EQ(GetScorePartCount(run.score.context), 1);
    CNoPageList none;
    EXPECT_EQ(RecognizeFiles(run.score.header, none, RecognitionSettings{}, run.signs), -1);
    EXPECT_EQ(GetScorePartCount(run.score.context), 1);
    EXPECT_FALSE(platform::GetProgressState().open);
}

// The measure numbers of the barline records of every stave of a system,
// stave by stave.
std::vector<std::vector<int>> MeasureNumbersOfSystem(ScoreContext* context, int system)
{
    std::vector<std::vector<int>> staves;
    if (SelectSystem(context, 0, system) == 0)
        return staves;
    const int count = GetStaveCount(context, 0);
    for (int t = 0; t < count && SelectStave(context, 0, t) != 0; ++t) {
        staves.emplace_back();
        for (std::uint8_t* record = FirstObject(context, 0); record != nullptr; record = NextObject(context, 0))
            if (HasTag(record, "barl"))
                staves.back().push_back(reinterpret_cast<const BarlineRecord*>(record)->m_nMeasure);
    }
    return staves;
}

// The barline records of a recognised page are numbered as an edit numbers
// them, as each page is recognised (the part's staff layout recomputed): on
// the page of four systems (a piano system, a group of three, a staff
// broken over two systems), every barline carries a measure number, the
// staves of a system agree, and the numbers run on from system to system
// and from the first page to the second.
TEST(RecognizeFiles, RecognisedMeasuresAreNumbered)
{
    RecognitionRun run;
    CPageListDouble list("numbers.tif", {{"systems-1", 1}, {"systems-1", 1}, {"systems-1", 2}});
    ASSERT_EQ(RecognizeFiles(run.score.header, list, RecognitionSettings{}, run.signs), 2);
    ScoreContext* context = run.score.context;
    ResetCursor(context, 0);
    ASSERT_NE(SelectScorePart(context, 0, 1), 0);
    ASSERT_EQ(GetPageCount(context, 0), 2);
    int last = 0;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        ASSERT_NE(SelectPage(context, 0, page), 0);
        const int systems = GetSystemCount(context, 0);
        ASSERT_EQ(systems, 4);
        for (int system = 0; system < systems; ++system) {
            SCOPED_TRACE("system " + std::to_string(system));
            const std::vector<std::vector<int>> staves = MeasureNumbersOfSystem(context, system);
            ASSERT_FALSE(staves.empty());
            ASSERT_FALSE(staves.front().empty());
            for (const std::vector<int>& stave : staves)
                EXPECT_EQ(stave, staves.front());
            for (const int number : staves.front()) {
                EXPECT_NE(number, 0);
                EXPECT_GE(std::abs(number), last);
                last = std::abs(number);
            }
            EXPECT_GT(std::abs(staves.front().back()), std::abs(staves.front().front()));
        }
    }
    // Two pages of four systems of five measures each, numbered on.
    EXPECT_GE(last, 2 * 4 * 4);
}

// A score part that holds as many pages as it can: the page is refused and
// the page recognised before stays.
TEST(RecognizePage, AFullScorePartLosesNoPage)
{
    RecognitionRun run;
    TestScore full{ScoreShape{1, kMaxPages, 0, 0}};
    CPageListDouble list("full.tif", {{"systems-1", 1}});
    RecognitionJob job;
    ASSERT_EQ(list.ApplyPageLayout(job, kFirstPage, 0), kPageListImage);
    ResetCursor(full.context, 0);
    SelectScorePart(full.context, 0, 0);
    SelectPage(full.context, 0, kMaxPages - 1);
    bool inserted = true;
    EXPECT_EQ(RecognizePage(full.header, full.context, job, list, run.signs, inserted), 0);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(GetPageCount(full.context, 0), kMaxPages);
}

TEST(RecognitionUnits, FromPixelsPerMetre)
{
    struct Case {
        const char* name;
        std::int64_t pixelsPerMetre;
        int dpi;
    };
    for (const Case& c : {Case{"none", 0, 300}, Case{"300 dpi by the metre", 11811, 300},
                          Case{"the image library's 300 dpi", 11700, 297}, Case{"600 dpi", 23622, 600},
                          Case{"too high for 16 bits", 1'300'000, -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecognitionDpi(c.pixelsPerMetre), c.dpi);
    }
    ScriptedMessageBox box;
    CRecognitionPage page;
    EXPECT_TRUE(SetRecognitionUnits(page, 11700));
    EXPECT_EQ(page.RecDpi(), 297);
    EXPECT_EQ(page.RecUnit(), 4);
    EXPECT_EQ(page.RecSixth(), 49);
    EXPECT_TRUE(box.Calls().empty());
    EXPECT_FALSE(SetRecognitionUnits(page, 1'300'000));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_REC_RESOLUTION_TOO_HIGH);
    EXPECT_EQ(page.RecDpi(), 297) << "the units stay as they were";
}

// Real scans and PDF pages of other programs, thresholded to Group 4 TIFF at
// the resolution they were made at: each page is recognised or reported as
// failed, and nothing is left behind (ASan and LeakSanitizer watch).
class RealScans : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::filesystem::temp_directory_path() / ("orvanta_driver_scans_" + std::to_string(getpid()));
        std::filesystem::create_directories(s_folder);
        const std::filesystem::path scans = std::filesystem::path(ORVANTA_FIXTURES_DIR) / "scans";
        std::string command;
        for (const char* file : kScans) {
            const std::filesystem::path source = scans / file;
            const std::string tiff = (s_folder / source.stem()).string() + ".tif";
            if (source.extension() == ".pdf")
                command += "gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=tiffg4 -r350 "
                           "-sOutputFile='" + tiff + "' '" + source.string() + "' & ";
            else
                command += "convert '" + source.string() + "' -threshold 60% -units PixelsPerInch -density 300 "
                           "-compress Group4 '" + tiff + "' & ";
        }
        s_converted = std::system((command + "wait").c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_folder); }

public:
    static constexpr const char* kScans[] = {"D0392410-1.256.png", "allegretto.png", "batuque.png",
                                             "carmen.png",         "chula.png",      "cucaracha.png",
                                             "hove.png",           "zizi.png",       "Dichterliebe01.pdf",
                                             "SchbAvMaSample.pdf"};

protected:
    static inline std::filesystem::path s_folder;
    static inline bool s_converted = false;
};

TEST_P(RealScans, RecognisedOrReported)
{
    ASSERT_TRUE(s_converted);
    const std::string tiff = (s_folder / std::filesystem::path(GetParam()).stem()).string() + ".tif";
    RecognitionRun run;
    // A slanted page comes back as it was: its second attempt does not stop
    // for slant.
    CPageListDouble list(tiff, {{tiff, 1}, {tiff, 1, tiff}});
    const int result = RecognizeFiles(run.score.header, list, RecognitionSettings{}, run.signs);
    EXPECT_TRUE(result == 1 || (result == -1 && run.box.Calls().size() == 1u)) << "result " << result;
    EXPECT_FALSE(platform::GetProgressState().open);
}

// The chords of a recognised score part that hold a stem going up and one
// going down: the two voices of a staff at one place.
int TwoVoiceChords(ScoreContext* context, int part)
{
    int chords = 0;
    ResetCursor(context, 0);
    if (SelectScorePart(context, 0, part) == 0 || SelectPage(context, 0, 0) == 0)
        return -1;
    for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
        for (int stave = 0; SelectStave(context, 0, stave) != 0; ++stave) {
            std::uint8_t directions = 0;
            const auto count = [&] {
                chords += directions == (kStemUp | kStemDown) ? 1 : 0;
                directions = 0;
            };
            for (std::uint8_t* record = FirstObject(context, 0); record != nullptr;
                 record = NextObject(context, 0)) {
                if (HasTag(record, "vrte") || HasTag(record, "barl"))
                    count();
                else if (HasTag(record, "stem") && StemNoteCount(StemView(record)) > 0)
                    directions |= StemView(record).m_bShape & (kStemUp | kStemDown);
            }
            count();
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return chords;
}

// A guitar piece on one staff, its melody with stems up over its bass with
// stems down: a bass note under a melody note joins the melody's chord as
// its second voice, as many times as the voices setting lets a chord hold
// two stems (the built-in setting, and the 0 the options dialogs leave
// behind, stand for three voices; one voice holds each chord to one stem).
TEST(RecognizeFiles, TheTwoVoicesOfAStaffShareItsChords)
{
    const std::filesystem::path tiff =
        std::filesystem::temp_directory_path() / ("orvanta_two_voices_" + std::to_string(getpid()) + ".tif");
    const std::string scan = (std::filesystem::path(ORVANTA_FIXTURES_DIR) / "scans" / "hove.png").string();
    ASSERT_EQ(std::system(("convert '" + scan + "' -threshold 60% -units PixelsPerInch -density 300 "
                           "-compress Group4 '" + tiff.string() + "'").c_str()),
              0);
    struct Case {
        const char* name;
        std::uint8_t voices;
        int least;
        int most;
    };
    for (const Case& c : {Case{"built in", 3, 30, 1000}, Case{"left by the dialogs", 0, 30, 1000},
                          Case{"one voice", 1, 0, 0}}) {
        SCOPED_TRACE(c.name);
        RecognitionRun run;
        CPageListDouble list(tiff.string(), {{tiff.string(), 1}, {tiff.string(), 1}});
        RecognitionSettings settings;
        settings.m_nVoices = c.voices;
        ASSERT_EQ(RecognizeFiles(run.score.header, list, settings), 1);
        const int chords = TwoVoiceChords(run.score.context, 1);
        EXPECT_GE(chords, c.least);
        EXPECT_LE(chords, c.most);
    }
    std::filesystem::remove(tiff);
}

INSTANTIATE_TEST_SUITE_P(Scans, RealScans, ::testing::ValuesIn(RealScans::kScans),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (ch == '-' || ch == '.')
                                     ch = '_';
                             return name;
                         });

} // namespace
