// The image editor's window on an A4 page engraved by LilyPond at 300 dpi
// (2480 x 3508), in a 1200 x 900 view on Qt's offscreen platform.
//
// Targets on one core of a release build:
//   a paint of the whole view at 100 % (1-bit page)        at most 5 ms
//   resident memory of a grey page's view at 400 %,
//   above that of the same view at 100 %                  at most 40 MB
// The counters report the bitmap the view holds, so that a view that holds
// nothing shows.

#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "bench_run.h"
#include "bench_target.h"
#include "engraved_a4_page.h"
#include "peak_memory.h"
#include "image_doc/image_doc_file.h"
#include "image_doc/image_document.h"
#include "image_doc/image_view.h"
#include "image_doc/qt_image_dialogs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 900;
constexpr int kStep100 = 9;
constexpr int kStep400 = 11;

// The engraved page as an 8-bit grey TIFF (ImageMagick), made at first use
// and removed when the program ends.
class CGreyPageFile
{
public:
    CGreyPageFile()
    {
        if (!TheEngravedA4Page().Made())
            return;
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("orvanta-bench-grey-" + std::to_string(getpid()) + ".tif"))
                                     .string();
        const std::string command = "convert '" + TheEngravedA4Page().m_strTiff +
                                    "' -type Grayscale -depth 8 -compress None '" + file +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            m_strPath = file;
    }
    ~CGreyPageFile()
    {
        if (!m_strPath.empty())
            std::filesystem::remove(m_strPath);
    }
    CGreyPageFile(const CGreyPageFile&) = delete;
    CGreyPageFile& operator=(const CGreyPageFile&) = delete;
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// A document of the file's pages and its view, shown at 100 %.
struct Editor {
    Editor() : docTemplate(kDocKindImage, 0, nullptr, nullptr, 0), document(docTemplate, dialogs) {}
    bool Open(const std::string& path)
    {
        ImageOpenReport report;
        if (path.empty() || !OpenImagePages(document.GetModel(), path, &report))
            return false;
        view = std::make_unique<CImageView>(document);
        view->resize(kViewWidth, kViewHeight);
        view->show();
        view->SetZoomStep(kStep100);
        return !view->PageBitmap().isNull();
    }

    CQtImageDialogs dialogs;
    CDocTemplate docTemplate;
    CImageDocument document;
    std::unique_ptr<CImageView> view;
};

void BM_PaintAtHundred(benchmark::State& state)
{
    bench::DescribeRun(state, "the image view painted at 100 %", {bench::TimeAtMost(5, "ms")});
    Editor editor;
    if (!TheEngravedA4Page().Made() || !editor.Open(TheEngravedA4Page().m_strTiff)) {
        state.SkipWithError("no engraved page");
        return;
    }
    QWidget* viewport = editor.view->ScrollArea()->viewport();
    QImage screen(viewport->size(), QImage::Format_RGB32);
    const QRect exposed(QPoint(0, 0), viewport->size());
    for (auto _ : state) {
        QPainter painter(&screen);
        editor.view->PaintArea(painter, exposed);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["bitmap_w"] = editor.view->PageBitmap().width();
    state.counters["viewport_w"] = viewport->width();
}
// Qt may hand parts of a paint to its worker threads: the whole process counts.
BENCHMARK(BM_PaintAtHundred)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One pass: the grey page's view at 100 %, then at 400 %; the resident
// growth is the figure (its time is not).
void BM_GreyPageMemoryAtFourHundred(benchmark::State& state)
{
    bench::DescribeRun(state, "memory of a grey page's view at 400 %",
                       {bench::AtMost("growth_MB", 40, "MB")});
    static const CGreyPageFile grey;
    long growth = 0;
    long bitmapBytes = 0;
    for (auto _ : state) {
        Editor editor;
        if (!editor.Open(grey.Path())) {
            state.SkipWithError("no grey page");
            return;
        }
        const long before = ResidentKilobytes();
        editor.view->SetZoomStep(kStep400);
        const long after = ResidentKilobytes();
        growth = after - before;
        bitmapBytes = static_cast<long>(editor.view->PageBitmap().sizeInBytes());
    }
    state.counters["growth_MB"] = static_cast<double>(growth) / 1024.0;
    state.counters["bitmap_MB"] = static_cast<double>(bitmapBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GreyPageMemoryAtFourHundred)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
