#pragma once
// The pages of one recognition run, in order, with part markers: an entry
// with a sub-list opens a new score part, and the page entries after it
// belong to that part. The list owns its entries; an entry owns its page
// image and its sub-list.

#include "images/image_wrapper.h"

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

class CPageList;

// Asks the user at which level a grey page becomes black and white, starting
// from the level proposed (0 to 255); returns the level to use.
using ThresholdQuestion = std::function<int(int proposedLevel)>;

class CPageEntry
{
public:
    // A page (`page` from 1) of the image file at `path`, or, with a
    // sub-list, a part marker named `path` (page 0).
    CPageEntry(std::string path, int page, std::unique_ptr<CPageList> subList = nullptr);
    ~CPageEntry();
    CPageEntry(const CPageEntry&) = delete;
    CPageEntry& operator=(const CPageEntry&) = delete;

    const std::string& GetPath() const { return m_strPath; }
    int GetPage() const { return m_nPage; }
    bool IsPartMarker() const { return m_pSubList != nullptr; }
    CPageList* GetSubList() const { return m_pSubList.get(); }
    // The page image, loaded from the file when it holds no pixels yet (it
    // stays empty when the page does not load). A grey page becomes black
    // and white at the entry's level: the first load asks the question
    // given (without one the loader's automatic level stands) and every
    // later load uses the answer kept, so a page is asked about once.
    CImage& GetImage();
    void SetThresholdQuestion(ThresholdQuestion ask) { m_fnAskThreshold = std::move(ask); }
    // The level the entry's grey page is read at, once the page was read.
    std::optional<int> GetThreshold() const { return m_nThreshold; }
    // Frees the page image; the next GetImage loads it again.
    void FreeImage() { m_Image.Free(); }

private:
    // The level for the entry's own page of the file (`page` among the
    // pages the loader reads); the file's other pages keep the proposed one.
    int thresholdFor(int page, int proposedLevel);

    std::string m_strPath;
    CImage m_Image;
    int m_nPage;
    std::unique_ptr<CPageList> m_pSubList;
    ThresholdQuestion m_fnAskThreshold;
    std::optional<int> m_nThreshold;
};

class CPageList
{
public:
    CPageList() = default;
    CPageList(const CPageList&) = delete;
    CPageList& operator=(const CPageList&) = delete;

    void AddTail(std::unique_ptr<CPageEntry> entry);
    bool IsEmpty() const { return m_Entries.empty(); }
    std::size_t GetCount() const { return m_Entries.size(); }

    // The first entry (null for an empty list); the walk goes on from it.
    CPageEntry* GetHead();
    // The entry after the one last returned, null at the end.
    CPageEntry* GetNext();
    // The entry last returned by GetHead or GetNext, null when none.
    CPageEntry* GetCurrent() const;

    // The largest page width and height in inches, filled before the walk.
    double m_dMaxPageWidth = 0.0;
    double m_dMaxPageHeight = 0.0;

private:
    using Entries = std::list<std::unique_ptr<CPageEntry>>;
    Entries m_Entries;
    Entries::iterator m_NextPosition = m_Entries.end();
    Entries::iterator m_CurrentPosition = m_Entries.end();
};
