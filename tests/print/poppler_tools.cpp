/*
 * Runs poppler's command-line programs on a PDF and turns the text they print, or the PNG they
 * write, into values a test can compare. Each query starts its own process through RunTool and
 * waits for it; nothing is kept between calls, so they may come in any order. A failing tool marks
 * the running test as failed without stopping it, so callers still get a result: -1, an empty
 * string or list, or a null image when nothing could be read.
 */
#include "poppler_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    // Standard error is read separately from standard output, so a tool's warnings never mix with
    // the text parsed by the callers.
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

int PdfPageCount(const QString& pdf)
{
    const QString info = QString::fromStdString(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    // Multiline mode lets ^ and $ match at each line of the report, so "Pages:   7" gives 7
    // wherever it stands.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                           QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::string PdfTitle(const QString& pdf)
{
    const QString info = QString::fromStdString(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toStdString() : std::string{};
}

std::vector<PdfPageSize> PdfPageSizes(const QString& pdf, int pages)
{
    const QString info = QString::fromStdString(
        RunTool(QStringLiteral("pdfinfo"),
                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QString::number(pages), pdf}));
    std::vector<PdfPageSize> sizes;
    // A line such as "Page    3 size:  792 x 612 pts" gives {792, 612}, in points; pages keep the
    // order of the report.
    const QRegularExpression line(
        QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes.push_back({match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return sizes;
}

std::vector<std::string> PdfFontNames(const QString& pdf)
{
    std::istringstream lines(RunTool(QStringLiteral("pdffonts"), {pdf}));
    std::vector<std::string> names;
    std::string line;
    // Two heading lines, then one font a line, its name first.
    for (int n = 0; std::getline(lines, line); ++n)
        if (n >= 2 && !line.empty())
            names.push_back(line.substr(0, line.find(' ')));
    return names;
}

QImage RenderPdfPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir folder;
    const QString stem = folder.filePath(QStringLiteral("page"));
    // With -singlefile the output is named stem.png, without a page number added, which is the
    // name loaded below.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-r"), QString::number(dpi),
             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem});
    // Loaded before the temporary folder is deleted on return; RGB32 lets callers read scan lines
    // as QRgb.
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}
