// Thresholds a grey page as the program reads one for the recognition (the
// image library's automatic level, which the Thresholding dialog proposes)
// and writes it as a 1-bit Group 4 TIFF file: the last step of
// data/scan_pages.sh, which makes the degraded pages.
//
//   recognition_threshold_page GREY.tif OUT.tif

#include "images/image_files.h"
#include "images/image_list.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s GREY.tif OUT.tif\n", argv[0]);
        return 2;
    }
    int code = 0;
    const ImageListPtr pages = ImageLoadFileBinary(argv[1], &code, {});
    if (pages == nullptr || ImageListCount(pages.get()) < 1) {
        std::fprintf(stderr, "%s: %s does not read (%d)\n", argv[0], argv[1], code);
        return 1;
    }
    const int written = ImageSaveList(argv[2], pages.get(), kFormatTiffGroup4);
    if (written != 0) {
        std::fprintf(stderr, "%s: %s was not written (%d)\n", argv[0], argv[2], written);
        return 1;
    }
    return 0;
}
