#pragma once
// Page images of a score document: finding a page's image file when the
// score or its scans were moved (stored names may use either separator and
// may differ from the file's name in letter case), the paper words of a
// page size, and the record that prepares each page of a recognition for
// the recogniser (CEMFDoc::ApplyPageLayout). The dialogs the preparation
// may show sit behind IPageImageDialogs, so that tests answer them.

#include "geometry/paper_units.h"
#include "images/image_record.h"

#include <cstdint>
#include <string>

class CImage;

// Orientations of the page-layout record; its paper types are the page
// dialogs' (geometry/paper_units.h).
inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

// Resolutions outside this range (dots per inch) are asked to be corrected.
inline constexpr int kMinPageDpi = 100;
inline constexpr int kMaxPageDpi = 1200;

// Results of ApplyPageLayout.
inline constexpr int kPageLayoutNone = 0;      // no list, end of the list, or the page did not load
inline constexpr int kPageLayoutFileGroup = 1; // the entry opens a file group: only its name is filled
inline constexpr int kPageLayoutFilled = 2;    // the record holds the page

struct PaperWords {
    int m_nType = kPaperLetter;
    int m_nOrientation = kPortrait;
    bool operator==(const PaperWords&) const = default;
};

// The paper type and orientation of a page of `width` x `height` inches:
// the longer side decides the type (up to 11 inches Letter, up to 11.7 A4,
// up to 14 Legal, beyond that other); wider than high is landscape.
PaperWords PaperWordsForSize(double width, double height);

// A window that shows the page being recognised; refreshed after a turn.
class IPagePreview
{
public:
    virtual ~IPagePreview() = default;
    virtual void RefreshPage(int pageIndex) = 0; // from 0
};

// The page-layout record filled for the recogniser.
struct PageLayoutRecord {
    char m_szPath[256] = {};
    std::int32_t m_nPageNumber = 0;      // within its file, from 1
    // The page as a 1-bit image in the image library's sense (black set),
    // as the recogniser reads it: a copy of the page list's page, owned here.
    ImageRecordPtr m_pImage;
    IPagePreview* m_pPreview = nullptr;  // kept by every fill; none: nothing refreshed
    std::int16_t m_nPaperType = 0;       // kPaperLetter .. kPaperCustom
    std::int16_t m_nOrientation = 0;     // kPortrait or kLandscape
    double m_dPaperWidth = 0.0;          // inches
    double m_dPaperHeight = 0.0;
    std::int32_t m_nVoices = 0;          // the recognition's voice mode, 4 = no limit
    std::int32_t m_nSecondValue = 0;     // the recognition's text language
    std::int32_t m_nTextFlag = 0;        // option flags of the recognition:
    std::int32_t m_nTripletFlag = 0;     //   text, triplets, endings
    std::int32_t m_nEndingFlag = 0;
    std::int32_t m_nOne = 1;
    std::int32_t m_nZero = 0;
};

// The record as the program's "VOVDocument" options start it: the
// recognition options and the page-setup paper, no page yet.
PageLayoutRecord DefaultPageLayoutRecord();

// What preparing a page may show; tests answer it by script.
class IPageImageDialogs
{
public:
    virtual ~IPageImageDialogs() = default;
    // The Image Resolution Correction dialog for page `page` of `path`,
    // starting from the page's resolutions: true (OK) with the values to use.
    virtual bool CorrectResolution(const std::string& path, int page, int& xDpi, int& yDpi) = 0;
    // Whether the view options ask for each prepared page's Image Info.
    virtual bool WantsImageInfo() const = 0;
    // The "Image Info" dialog of the prepared page; it changes nothing.
    virtual void ShowImageInfo(const std::string& path, int page, CImage& image) = 0;
};

// A page of a score and its image, as CEMFDoc::CollectPageImages lists it
// for the image editor.
struct PageImageItem {
    std::string m_strName;  // the page's stored (or mended) image name
    bool m_bFound = false;  // an empty name counts as not found
    int m_nTag = 0;         // the page of the file, from 1 (0: never set)
    int m_nFilePages = 0;   // pages of the file when found, else 0
    int m_nScorePart = 0;
    int m_nPage = 0;        // within the score part
};

// The file that holds an image stored as `stored` (either separator): the
// file itself, else its file name in `folder`, else in `documentFolder`
// (each empty for none, else ending with a separator); each place also
// accepts a file whose name differs only in letter case. Empty when none
// is found or the name is empty.
std::string FindImageFile(const std::string& stored, const std::string& folder, const std::string& documentFolder);

// Whether two paths are equal without regard to letter case.
bool SamePathIgnoringCase(const std::string& a, const std::string& b);
