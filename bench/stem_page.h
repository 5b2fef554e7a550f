#pragma once
// A piano page of the recognition tests read once for the stem benchmarks,
// its run sets built, its staves found by FindStaves, and the stem
// candidates of each stave taken from the truth's stem boxes: the page of
// eight piano systems at 300 dpi, 2480 x 3508 (386 stems), or the denser
// one of ten systems (592 stems, about what a printed page holds).

#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"
#include "recognition/symbols/loc_stave.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace stem_bench
{

constexpr const char* kPianoPage = ORVANTA_RECOGNITION_PAGES "/piano-1";
constexpr const char* kDensePianoPage = ORVANTA_RECOGNITION_PAGES "/piano_dense-1";

// The page read once, with its run sets built, its staves found, and the
// stem candidates of each stave from the truth.
struct StemPage {
    ImageListPtr list;
    CRecognitionPage page;
    std::vector<std::vector<std::int16_t>> candidates; // per staff: count, then rectangles
    std::vector<std::unique_ptr<CLocStave>> staves;
    std::vector<std::vector<std::int16_t>> storage;
    TransferBuffers buffers{};
    int stems = 0;
    bool ok = false;

    // The page at `path` without its extension.
    explicit StemPage(const std::string& path)
    {
        int code = 0;
        list = ImageLoadFile((path + ".tif").c_str(), &code);
        std::ifstream file(path + ".json");
        if (list == nullptr || ImageListCount(list.get()) < 1 || !file)
            return;
        ImageRecord* image = ImageListGet(list.get(), 0);
        SetPageDescriptor(page.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
        page.SetResolution(300);
        const auto runBytes = static_cast<std::size_t>(page.Descriptor().m_nByteSize / 2);
        if (page.AllocStaffTable() == nullptr || !page.RowRuns().Allocate(runBytes) ||
            !page.ColumnRuns().Allocate(runBytes) || RebuildPageRuns(page, ImageGetBits(image)) == 0 ||
            FindStaves(page) == 0)
            return;
        RebuildPageRuns(page, ImageGetBits(image));
        const nlohmann::json truth = nlohmann::json::parse(file);
        const PageStaffTable& table = *page.StaffTable();
        if (table.Count != static_cast<int>(truth["staves"].size()))
            return;
        candidates.assign(static_cast<std::size_t>(table.Count), std::vector<std::int16_t>{0});
        for (const auto& stem : truth["symbols"]["Stem"]) {
            const auto& box = stem["box"];
            std::vector<std::int16_t>& list = candidates[stem["staff"].get<std::size_t>()];
            list.insert(list.end(), {static_cast<std::int16_t>(std::floor(box[0].get<double>())),
                                     static_cast<std::int16_t>(std::floor(box[1].get<double>())),
                                     static_cast<std::int16_t>(std::ceil(box[2].get<double>())),
                                     static_cast<std::int16_t>(std::ceil(box[3].get<double>()))});
            ++list[0];
            ++stems;
        }
        const std::size_t size = static_cast<std::size_t>(std::max(page.Width(), page.Height())) * 2;
        storage.assign(kTransferBufferCount, std::vector<std::int16_t>(size));
        for (int k = 0; k < kTransferBufferCount; ++k)
            buffers[k] = storage[k].data();
        for (int s = 0; s < table.Count; ++s) {
            staves.push_back(std::make_unique<CLocStave>());
            staves.back()->Reset();
        }
        ok = true;
    }

    // Every stave as a new page leaves it: no stems, its parameters set.
    void ResetStaves()
    {
        const PageStaffTable& table = *page.StaffTable();
        for (int s = 0; s < table.Count; ++s) {
            CLocStave& stave = *staves[s];
            for (int k = 0; k < stave.GetStemCount(); ++k)
                stave.GetStem(k).Reset();
            stave.m_nStems = 0;
            const StaffRecord& staff = table.Staves[s];
            const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
            const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
            stave.m_Params.Set(&staff, &page.Descriptor(), (h + 2) / 4 + (h + 16) / 32, (h + 8) / 16 + (h + 2) / 4,
                               false);
        }
    }
};

inline StemPage& ThePage()
{
    static StemPage page(kPianoPage);
    return page;
}

inline StemPage& TheDensePage()
{
    static StemPage page(kDensePianoPage);
    return page;
}

} // namespace stem_bench
