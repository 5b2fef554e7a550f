#pragma once
// A page list of engraved pages of the recognition tests for the
// recognition driver: a marker naming the score part, then each page read
// from its file when reached; the resident memory (and the allocator's
// memory in use) after the first and the last page kept, and the most a
// page raised the resident size.

#include "peak_memory.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/driver/recognition_host.h"
#include "recognition/pages/page/recognition_job.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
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
        if (m_next >= 0)
            m_nPagePeak = std::max(m_nPagePeak, PeakKilobytes() - m_nBeforePage);
        if (m_next == 0)
            m_afterFirst = residentAndInUse(m_afterFirstInUse);
        if (++m_next >= static_cast<int>(m_pages.size())) {
            m_afterLast = residentAndInUse(m_afterLastInUse);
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
        // The page's peak counts from here: its file read, its recognition.
        m_nBeforePage = ResidentKilobytes();
        ResetPeakKilobytes();
        return kPageListImage;
    }

    // The page's image file among the tests' kept pages.
    static std::filesystem::path PagePath(const std::string& page)
    {
        return std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / (page + ".tif");
    }

    long m_afterFirst = 0;
    long m_afterLast = 0;
    // The allocator's memory in use at the same moments.
    long m_afterFirstInUse = 0;
    long m_afterLastInUse = 0;
    // The most a page's recognition raised the resident size over what was
    // resident before it (its image held).
    long m_nPagePeak = 0;

private:
    // The resident size now, and in `inUse` the kB the allocator has handed
    // out and not been given back (resident memory it keeps free for later
    // is not counted).
    static long residentAndInUse(long& inUse)
    {
        inUse = static_cast<long>(::mallinfo2().uordblks / 1024);
        return ResidentKilobytes();
    }

    long m_nBeforePage = 0;
    std::vector<std::string> m_pages;
    ImageListPtr m_page;
    int m_next = -1;
};
