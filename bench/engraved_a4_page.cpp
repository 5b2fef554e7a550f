/*
 * Settles once where the page's PDF and TIFF come from and keeps that answer for the rest of the
 * program. A test build's pair is preferred; failing that, Ghostscript is run through the shell
 * and writes the TIFF into a folder named after the process id. A failed render gives empty paths,
 * which Made() reports, and later calls return the same empty result without trying again.
 */
#include "engraved_a4_page.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The folder rendered into, removed with everything in it at exit.
class CEngravingFolder
{
public:
    CEngravingFolder()
        : m_path(fs::temp_directory_path() / ("orvanta-bench-a4-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_path);
    }
    ~CEngravingFolder()
    {
        // The overload taking an error code is used because an exception leaving a destructor
        // would end the program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    CEngravingFolder(const CEngravingFolder&) = delete;
    CEngravingFolder& operator=(const CEngravingFolder&) = delete;

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

EngravedA4Page testBuildPage()
{
#ifdef ORVANTA_IMAGE_PAGES
    const fs::path pages(ORVANTA_IMAGE_PAGES);
    if (fs::is_regular_file(pages / "skew_page.pdf") && fs::is_regular_file(pages / "skew_page.tif"))
        return {(pages / "skew_page.pdf").string(), (pages / "skew_page.tif").string()};
#endif
    return {};
}

// Renders the kept PDF into `folder` as Ghostscript's fax device does.
EngravedA4Page render(const CEngravingFolder& folder)
{
    const std::string pdf = ORVANTA_IMAGE_DATA "/engraved/skew_page.pdf";
    const std::string tiff = (folder.Path() / "skew_page.tif").string();
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -sDEVICE=tiffg4 -sOutputFile='" + tiff +
                                "' '" + pdf + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "the page could not be rendered: %s\n", command.c_str());
        return {};
    }
    return {pdf, tiff};
}

} // namespace

const EngravedA4Page& TheEngravedA4Page()
{
    static const EngravedA4Page s_page = [] {
        EngravedA4Page page = testBuildPage();
        if (page.Made())
            return page;
        // Made only when rendering is needed, and static so that the folder outlives this call:
        // the returned TIFF path points into it.
        static const CEngravingFolder s_folder;
        return render(s_folder);
    }();
    return s_page;
}
