// Writes the seeds of the symbol-group paste target: the clipboard form of a
// pedal line with two release points and of a crescendo, an accelerando and
// an octave line, each made and serialised by the store itself, one file
// each into the folder named.

#include "one_stave_score.h"
#include "store/line_symbol_group.h"
#include "store/pedal_group.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

bool write(const std::filesystem::path& file, const CSymbolGroup& group)
{
    std::vector<std::uint8_t> data(static_cast<std::size_t>(group.Serialize(nullptr)));
    if (data.empty())
        return false;
    group.Serialize(data.data());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: group_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    COneStaveScore score;
    CPedalGroup pedal(&score, 0);
    const int start = pedal.Insert({500, 210, 800, 230}, 16);
    pedal.EditAt(600, 220);
    pedal.EditAt(700, 220);
    bool written = write(folder / "pedal.bin", CPedalGroup::CPedalGroupAt(&score, 0, start));
    for (const char* tag : {"cres", "acct", "all8"}) {
        CLineSymbolGroup line(&score, 0);
        const LRect rect{900, 210, 1100, 230};
        line.Insert(TagOfRecord(tag), 1, 2, &rect);
        written = write(folder / (std::string(tag) + ".bin"), line) && written;
    }
    if (!written) {
        std::fprintf(stderr, "group_seeds: a group could not be made or written\n");
        return 1;
    }
    return 0;
}
