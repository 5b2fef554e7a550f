#pragma once
// The dialogs that preparing a recognition page may show, over Qt Widgets:
// the Image Resolution Correction dialog for a page whose resolution lies
// outside what the recogniser reads, and the page's Image Info when bit
// 0x4000 of the "VOVView" options asks for it.

#include "vovdoc/page_images.h"

// Bit of the first word of "VOVView": show each prepared page's Image Info.
inline constexpr unsigned kViewOptShowImageInfo = 0x4000;

class CPageImageDialogs final : public IPageImageDialogs
{
public:
    bool CorrectResolution(const std::string& path, int page, int& xDpi, int& yDpi) override;
    bool WantsImageInfo() const override;
    void ShowImageInfo(const std::string& path, int page, CImage& image) override;
};
