// A scanned page from the click on Begin Recognition to the first paint of
// its new score, as the program runs it: a one-page 300-dpi grey scan
// (tests/data/scans/carmen.png, written as the grey TIFF a scanner saves)
// is measured, read and thresholded at the level proposed (the user
// answering the Thresholding question at once), recognised into a fresh
// score by the program's recognition, the score set up and unified after
// the recognition, laid out and painted in a score view window of 1600 x
// 1000 at the zoom new views take. The undo steps go to temporary files as
// the program keeps them. Target in release on one core, wall clock (the
// progress display and the painting run on the user interface's clock):
// at most 0.5 s.
//
// The page list Begin Recognition fills (rows added from the file, their
// entries not yet read) is made before the clock starts; the System Report
// that the recognition posts waits for the user and is not run.

#include "app/new_score_modes.h"
#include "app/progress_dialog.h"
#include "app/recognize_document.h"
#include "bench_run.h"
#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_record.h"
#include "images/page_list_rows.h"
#include "program_undo_files.h"
#include "store/score_cursor.h"
#include "view/ui/emf_view.h"
#include "view/ui/emf_view_services.h"
#include "view/zoom_table.h"
#include "vovdoc/commands/score_wide_commands.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{

constexpr double kTargetSeconds = 0.5;
// The scan's resolution, and the window the new score shows in.
constexpr int kScanDpi = 300;
constexpr int kWindowWidth = 1600;
constexpr int kWindowHeight = 1000;

// The scan as a one-page grey TIFF at 300 dpi in a folder of its own, gone
// with this.
class GreyScan
{
public:
    GreyScan()
    {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("orvanta-recognize-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        m_strPath = (m_Folder / "carmen.tif").string();
        m_bWritten = write(ORVANTA_SCAN_PAGE);
    }
    ~GreyScan()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    GreyScan(const GreyScan&) = delete;
    GreyScan& operator=(const GreyScan&) = delete;

    bool Written() const { return m_bWritten; }
    const std::string& Path() const { return m_strPath; }

private:
    bool write(const char* png) const
    {
        const QImage scan = QImage(QString::fromUtf8(png)).convertToFormat(QImage::Format_Grayscale8);
        if (scan.isNull())
            return false;
        ImageRecordPtr page = ImageNew();
        if (page == nullptr ||
            ImageCreate(page.get(), scan.height(), scan.width(), kImageGrey) != kImageOk)
            return false;
        for (int row = 0; row < scan.height(); ++row)
            std::memcpy(ImageGetRow(page.get(), row), scan.constScanLine(row),
                        static_cast<std::size_t>(scan.width()));
        ImageSetXDpi(page.get(), kScanDpi);
        ImageSetYDpi(page.get(), kScanDpi);
        return ImageSaveTiff(m_strPath.c_str(), page.get(), kFormatTiffNoneAlt) == 0;
    }

    std::filesystem::path m_Folder;
    std::string m_strPath;
    bool m_bWritten = false;
};

// Begin Recognition as the user leaves it: the rows of the file added
// before, begun at once, the Thresholding question answered with the level
// it proposes.
class BegunRecognition : public IBeginRecognition
{
public:
    explicit BegunRecognition(const std::string& page)
    {
        m_Rows.SetThresholdQuestion([](int proposed) { return proposed; });
        m_Rows.AddFile(page, {});
    }
    bool Run(CPageList& list) override
    {
        m_Rows.TakeInto(list, m_Rows.PartName());
        return true;
    }
    bool RunOptions() override { return true; }
    int AskThreshold(int proposedLevel) override { return proposedLevel; }

private:
    CPageListRows m_Rows;
};

// The question after the recognition as the stored options answer it.
class StoredAnswers : public IScoreWideDialogs
{
public:
    std::optional<int> StartingMeasure(int shown) override { return shown; }
    bool UnifyScore(UnifyScoreChoice& /*choice*/) override { return true; }
    bool UnifyAfterRecognition(UnifyAfterRecognitionChoice& /*choice*/) override { return true; }
};

// One recognition from the click to the first paint; false when the page
// was not recognised or not painted.
bool recogniseAndPaint(const std::string& scan, std::unique_ptr<CEMFDoc>& doc,
                       std::unique_ptr<CEMFView>& view, benchmark::State& state)
{
    state.PauseTiming();
    BegunRecognition dialog(scan);
    CNewScoreModes modes;
    modes.SetRecognition(&dialog, RecognizeDocumentPages);
    int posted = 0;
    modes.SetCommandPoster([&posted](int) { ++posted; });
    doc = std::make_unique<CEMFDoc>();
    state.ResumeTiming();

    if (!modes.Recognize(*doc, {}))
        return false;
    // The unify the recognition posted runs before the window's first
    // paint, as the main window's queue takes it.
    StoredAnswers answers;
    std::uint32_t flags = 0;
    OnUnifyAfterRecognition(*doc, answers, flags);
    bool painted = false;
    CEMFViewServices services;
    services.onFirstPaint = [&painted] { painted = true; };
    view = std::make_unique<CEMFView>(*doc, nullptr, std::move(services));
    view->resize(kWindowWidth, kWindowHeight);
    view->show();
    view->OnUpdate(0);
    // The paint comes with the event loop, as the window's first.
    while (!painted && view->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return painted && posted == 2;
}

// The systems recognised on the page.
int systemsOf(CEMFDoc& doc)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    const int systems = SelectScorePart(context, 3, 0) != 0 && SelectPage(context, 3, 0) != 0
                            ? GetSystemCount(context, 3)
                            : 0;
    ResetCursor(context, 3);
    return systems;
}

void BM_RecognitionToFirstPaint(benchmark::State& state)
{
    bench::DescribeRun(state,
                       "a 300-dpi grey scan from Begin Recognition to its score's first paint",
                       {bench::TimeAtMost(kTargetSeconds * 1000, "ms")});
    const GreyScan scan;
    if (!scan.Written()) {
        state.SkipWithError("the scan could not be written as TIFF");
        return;
    }
    int systems = 0;
    for (auto _ : state) {
        std::unique_ptr<CEMFDoc> doc;
        std::unique_ptr<CEMFView> view;
        const bool painted = recogniseAndPaint(scan.Path(), doc, view, state);
        state.PauseTiming();
        systems = painted ? systemsOf(*doc) : 0;
        view.reset();
        doc.reset();
        state.ResumeTiming();
        if (!painted) {
            state.SkipWithError("the page was not recognised and painted");
            return;
        }
    }
    state.counters["systems"] = systems;
}
BENCHMARK(BM_RecognitionToFirstPaint)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // The recognition's progress in the program's own window.
    CProgressWindow progress;
    ProcessServices services;
    services.pProgressWindow = &progress;
    const CProgramUndoFiles installed(services);
    return RunBenchmarks(argc, argv);
}
