// What a loaded NIFF file tells about itself, and the import's table of
// chunk kinds.

#include "niff/import/niff_import_file.h"
#include "niff/niff_bytes.h"
#include "platform/string_table.h"

#include <array>

namespace
{

// The position is the kind code: GetNiffChunkKind returns the index plus one, so "pghd" is 1,
// "barl" is 4 and "user" is 40. Moving an entry changes the codes of those around it.
constexpr std::array<std::uint32_t, 40> kChunkKinds = {
    NiffFourCC("pghd"), NiffFourCC("syhd"), NiffFourCC("sthd"), NiffFourCC("barl"),
    NiffFourCC("clef"), NiffFourCC("time"), NiffFourCC("keys"), NiffFourCC("stem"),
    NiffFourCC("note"), NiffFourCC("tmsl"), NiffFourCC("rest"), NiffFourCC("beam"),
    NiffFourCC("slur"), NiffFourCC("tie "), NiffFourCC("acdl"), NiffFourCC("augd"),
    NiffFourCC("artc"), NiffFourCC("ornm"), NiffFourCC("rept"), NiffFourCC("dynm"),
    NiffFourCC("hrpn"), NiffFourCC("tmlo"), NiffFourCC("tupl"), NiffFourCC("arpg"),
    NiffFourCC("fing"), NiffFourCC("glis"), NiffFourCC("gttb"), NiffFourCC("port"),
    NiffFourCC("chrd"), NiffFourCC("figb"), NiffFourCC("pren"), NiffFourCC("pdlo"),
    NiffFourCC("text"), NiffFourCC("tmpo"), NiffFourCC("altg"), NiffFourCC("pdlp"),
    NiffFourCC("lyrc"), NiffFourCC("octv"), NiffFourCC("gtgr"), NiffFourCC("user"),
};

// "unknown"
constexpr int IDS_NIFF_UNKNOWN = 57369;
// "engraving program" .. "educational program", program types 1..6.
constexpr int IDS_NIFF_PROGRAM_FIRST = 57376;
constexpr int kProgramTypes = 6;
// The labels of the INFO items, in the order of kInfoItems.
constexpr int IDS_NIFF_INFO_FIRST = 57382;
// The index is added to the first label id, so "IART" takes string 57382 and "ISFT", at index 5,
// string 57387. Table and strings must keep the same order.
constexpr std::array<std::uint32_t, 8> kInfoItems = {
    NiffFourCC("IART"), NiffFourCC("ICOP"), NiffFourCC("IENG"), NiffFourCC("IGNR"),
    NiffFourCC("INAM"), NiffFourCC("ISFT"), NiffFourCC("ISRF"), NiffFourCC("ITCH"),
};
// The INFO items FormatInfo lists at most.
constexpr std::size_t kMostInfoItems = 8;

std::string number(long long value)
{
    return std::to_string(value);
}

} // namespace

// Kinds start at 1 so that 0 can stand for an id that is not in the table.
int GetNiffChunkKind(std::uint32_t id)
{
    for (std::size_t i = 0; i < kChunkKinds.size(); ++i)
        if (kChunkKinds[i] == id)
            return int(i) + 1;
    return 0;
}

// Whatever the caller had in info is discarded first, so the result describes this file alone.
void CNiffFile::FormatInfo(NiffFileInfo& info) const
{
    info = NiffFileInfo{};
    // The version fills up to eight bytes and ends early at a zero byte; a full eight needs no
    // terminator.
    for (std::uint64_t i = 0; i < 8; ++i) {
        const std::uint8_t c = m_Image.DataByte(m_Info, i);
        if (c == 0)
            break;
        info.strVersion.push_back(char(c));
    }
    const int program = m_Image.DataByte(m_Info, 8);
    // Program 1 takes string 57376 and program 6 string 57381; a value outside 1 to 6 reads as
    // unknown.
    info.strProgram = std::string(platform::LoadString(program >= 1 && program <= kProgramTypes
                                                           ? IDS_NIFF_PROGRAM_FIRST + program - 1
                                                           : IDS_NIFF_UNKNOWN));
    switch (m_nUnits) {
    case 1:
        info.strUnits = number(m_nUnitsFactor) + " DPI";
        break;
    case 2:
        // The factor counts hundreds here, so 39 is shown as 3900 PPM; widening it first keeps the
        // product from overflowing an int.
        info.strUnits = number(std::int64_t(m_nUnitsFactor) * 100) + " PPM";
        break;
    case 3:
        info.strUnits = number(m_nUnitsFactor) + " pixel(s)/point";
        break;
    default:
        info.strUnits = std::string(platform::LoadString(IDS_NIFF_UNKNOWN));
        break;
    }
    // -1 is the file's way of saying that it has no MIDI data; zero and the other negative values
    // are shown as unknown.
    const int clocks = m_Image.DataShort(m_Info, 12);
    if (clocks == -1)
        info.strMidiClocks = "no MIDI data";
    else if (clocks <= 0)
        info.strMidiClocks = std::string(platform::LoadString(IDS_NIFF_UNKNOWN));
    else
        info.strMidiClocks = number(clocks) + " per quarter";
    // Items appear in file order. An id outside kInfoItems is passed over without using up one of
    // the eight places, and a repeated id gives a row each time.
    for (NiffChunk item = m_Image.NextChild(m_InfoList, {});
         !item.IsNone() && info.aInfoItems.size() < kMostInfoItems;
         item = m_Image.NextChild(m_InfoList, item)) {
        const std::uint32_t id = m_Image.Id(item);
        for (std::size_t k = 0; k < kInfoItems.size(); ++k)
            if (kInfoItems[k] == id)
                info.aInfoItems.emplace_back(
                    std::string(platform::LoadString(IDS_NIFF_INFO_FIRST + int(k))),
                    m_Image.Text(CNiffImage::DataAt(item), item.nEnd));
    }
    info.strPages = number(GetPageCount());
    info.strSystems = number(std::int64_t(m_aSystems.size()));
    info.strStaves = number(std::int64_t(m_aStaves.size()));
}
