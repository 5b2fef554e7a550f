#pragma once
// The engraved pages of data/engrave_pages.sh and their truth.

#include "test_page.h"

#include "images/image_list.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

// The folder of the made pages.
std::string EngravedPagePath(const std::string& name);
// Page `name` (e.g. "systems-1") as the image library reads it; a test
// failure and a white 1 x 1 page when it does not read.
CTestPage LoadEngravedPage(const std::string& name);
// The page's image file as the image library reads it; a test failure and
// null when it does not read.
ImageListPtr LoadEngravedImage(const std::string& name);
// Its truth; a test failure and an empty object when it does not read.
nlohmann::json LoadPageTruth(const std::string& name);
// A page's name as a test name ("systems-1" gives "systems_1").
std::string EngravedPageTestName(const ::testing::TestParamInfo<const char*>& info);
