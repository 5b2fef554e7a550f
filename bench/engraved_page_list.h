#pragma once
// A page list of engraved pages of the recognition tests for the
// recognition driver: a marker naming the score part, then each page read
// from its file when reached; the resident memory after the first and the
// last page kept.

#include "peak_memory.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/driver/recognition_host.h"
#include "recognition/pages/page/recognition_job.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class CEngravedPageList : public IRecognitionHost
{
public:
    explicit CEngravedPageList(std::vector<std::string> pages) : m_pages(std::move(pages)) {}

    int ApplyPageLayout(RecognitionJob& job, int index, int mode) override
    {
        if (mode != 0)
            return kPageListEnd;
        if (index == kFirstPage) {
            job = {};
            m_next = -1;
            std::snprintf(job.m_szPath, sizeof job.m_szPath, "engraved");
            return kPageListMarker;
        }
        if (m_next == 0)
            m_afterFirst = ResidentKilobytes();
        if (++m_next >= static_cast<int>(m_pages.size())) {
            m_afterLast = ResidentKilobytes();
            return kPageListEnd;
        }
        const std::filesystem::path path = PagePath(m_pages[static_cast<std::size_t>(m_next)]);
        int code = 0;
        m_page = ImageLoadFile(path.string().c_str(), &code);
        if (m_page == nullptr || ImageListCount(m_page.get()) < 1)
            return kPageListEnd;
        std::snprintf(job.m_szPath, sizeof job.m_szPath, "%s", path.string().c_str());
        job.m_nPageNumber = 1;
        job.m_pImage = ImageListGet(m_page.get(), 0);
        return kPageListImage;
    }

    // The page's image file among the tests' kept pages.
    static std::filesystem::path PagePath(const std::string& page)
    {
        return std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / (page + ".tif");
    }

    long m_afterFirst = 0;
    long m_afterLast = 0;

private:
    std::vector<std::string> m_pages;
    ImageListPtr m_page;
    int m_next = -1;
};
