/*
 * Builds paths under the ORVANTA_RECOGNITION_PAGES folder and loads a page's .tif image and .json
 * truth from there. The loaders report a failed read with ADD_FAILURE, which does not end the
 * calling test, so they also return a fallback value the test can go on with.
 */
#include "engraved_pages.h"

#include "images/image_files.h"
#include "images/image_list.h"

#include <fstream>
#include <gtest/gtest.h>

std::string EngravedPagePath(const std::string& name)
{
    return std::string(ORVANTA_RECOGNITION_PAGES) + "/" + name;
}

ImageListPtr LoadEngravedImage(const std::string& name)
{
    const std::string path = EngravedPagePath(name + ".tif");
    int code = 0;
    ImageListPtr list = ImageLoadFile(path.c_str(), &code);
    if (list == nullptr || ImageListCount(list.get()) < 1) {
        ADD_FAILURE() << path << " does not read";
        return nullptr;
    }
    return list;
}

CTestPage LoadEngravedPage(const std::string& name)
{
    const ImageListPtr list = LoadEngravedImage(name);
    return list != nullptr ? CTestPage(*ImageListGet(list.get(), 0)) : CTestPage(1, 1);
}

nlohmann::json LoadPageTruth(const std::string& name)
{
    const std::string path = EngravedPagePath(name + ".json");
    std::ifstream file(path);
    if (!file) {
        ADD_FAILURE() << path << " is missing";
        return nlohmann::json::object();
    }
    // Malformed JSON makes parse throw, so the empty object stands only for a file that did not
    // open.
    return nlohmann::json::parse(file);
}

std::string EngravedPageTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    return name;
}
