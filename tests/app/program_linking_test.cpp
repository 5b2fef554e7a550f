// What the program loads before its first line runs: the libraries its file
// names as needed (DT_NEEDED), each loaded and relocated, with what it needs
// in turn, at every start. The synthesizer's library, with its sixty, is
// opened only when a synthesizer is made (platform/fluid_library.h),
// Ghostscript's only when a PDF page is rendered, and SANE's only when a
// scan is asked for (platform/sane_library.h).

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

namespace program_linking
{
namespace
{

// `count` records of type T at `offset` of `file`; fewer when it ends first.
template <class T> std::vector<T> readAt(std::ifstream& file, std::uint64_t offset, std::size_t count)
{
    std::vector<T> records(count);
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(count * sizeof(T)));
    records.resize(static_cast<std::size_t>(file.gcount()) / sizeof(T));
    return records;
}

// The shared names the 64-bit ELF file `path` needs; empty when it has no
// dynamic section or is not such a file. Only the headers, the dynamic
// section and its strings are read (a test build of the program is large).
std::vector<std::string> neededLibraries(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> needed;
    const std::vector<Elf64_Ehdr> header = readAt<Elf64_Ehdr>(file, 0, 1);
    if (header.empty() || std::memcmp(header[0].e_ident, ELFMAG, SELFMAG) != 0 ||
        header[0].e_ident[EI_CLASS] != ELFCLASS64 || header[0].e_shentsize != sizeof(Elf64_Shdr))
        return needed;
    const std::vector<Elf64_Shdr> sections =
        readAt<Elf64_Shdr>(file, header[0].e_shoff, header[0].e_shnum);
    for (const Elf64_Shdr& dynamic : sections) {
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[dynamic.sh_link];
        const std::vector<char> text = readAt<char>(file, strings.sh_offset, strings.sh_size);
        for (const Elf64_Dyn& entry :
             readAt<Elf64_Dyn>(file, dynamic.sh_offset, dynamic.sh_size / sizeof(Elf64_Dyn)))
            if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < text.size())
                needed.emplace_back(text.data() + entry.d_un.d_val,
                                    ::strnlen(text.data() + entry.d_un.d_val,
                                              text.size() - entry.d_un.d_val));
    }
    return needed;
}

bool startsWith(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

TEST(ProgramLinking, TheSynthesizerGhostscriptAndScannersAreNotLoadedAtStart)
{
    const std::vector<std::string> needed = neededLibraries(ORVANTA_PROGRAM);
    ASSERT_TRUE(std::any_of(needed.begin(), needed.end(),
                            [](const std::string& name) { return startsWith(name, "libc.so"); }))
        << "the program's needed libraries were read";
    for (const char* opened : {"libfluidsynth.so", "libgs.so", "libsane.so"})
        EXPECT_TRUE(std::none_of(needed.begin(), needed.end(),
                                 [opened](const std::string& name) { return startsWith(name, opened); }))
            << opened << " is linked";
}

} // namespace
} // namespace program_linking
