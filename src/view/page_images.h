#pragma once
// Where the score view finds the scanned page that a score page was
// recognised from: the page's stored image file name and tag, the file at
// its stored path or, when the score was moved, beside the score file.

#include <string>

class CImage;
class CScore;

class IPageImages
{
public:
    virtual ~IPageImages() = default;
    // Whether the page that `cursor` selects has an image file.
    virtual bool FindPageImageFile(int cursor) = 0;
    // Loads that page's image into `image`; false when it has none or the
    // file does not load (the image is then empty).
    virtual bool GetPageImageBounds(int cursor, CImage& image) = 0;
};

// The page's file as the score document finds it (FindImageFile): at its
// stored path (either separator), else the file of that name in `folder`
// (the score file's folder; empty for none), each place also taking a name
// that differs only in letter case.
class CPageImageFiles final : public IPageImages
{
public:
    CPageImageFiles(CScore& score, std::string folder);

    bool FindPageImageFile(int cursor) override;
    bool GetPageImageBounds(int cursor, CImage& image) override;
    // The file that holds the cursor's page image; empty when none exists.
    std::string ResolvePath(int cursor) const;

private:
    CScore& m_Score;
    std::string m_strFolder;
};
