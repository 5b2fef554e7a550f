// A library that loads as the CD-writer add-on but lacks its entry point.

extern "C" __attribute__((visibility("default"))) int VIVU_Version()
{
    return 1;
}
