#pragma once
// An engraved page of the recognition tests in recognition, for the sign
// recognition's benchmarks: its run sets built, its staff table and
// barline blocks from its truth, and the sign recognition's work lists at
// the sizes the sign driver allocates.

#include "images/image_list.h"
#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/pages/page/recognition_page.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct SignPage {
    // Page `name` of the recognition tests' pages ("staves-1"); `ok` false
    // when it does not read or build.
    explicit SignPage(const std::string& name);

    CRecognitionPage analysis;
    PageStaffTable* table = nullptr;
    std::vector<BarlineBlock> bars;
    std::array<std::vector<std::int16_t>, 10> blocks;
    SignWorkBuffers lists;
    nlohmann::json truth;
    bool ok = false;

    // Staff `s` made current, with its neighbours.
    StaffRowSet Rows(int s);

private:
    ImageListPtr m_image;
};
