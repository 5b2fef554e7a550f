// Feeds arbitrary bytes to the NIFF loader. A refused file says one message;
// an accepted one must answer every cursor, walk, tag and string a
// converter may ask for without reading outside the file.

#include "fuzz_support.h"
#include "niff/import/niff_import_file.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Works on the staff that cursor n has selected, so SelectStaff must have succeeded first. The
// results are dropped, since only the reads behind them matter.
void walkStaff(CNiffFile& file, int n)
{
    (void)file.GetStaffRect(n);
    (void)file.GetStaffPartId(n);
    for (NiffChunk c = file.NextStaffChunk(n, 1); !c.IsNone(); c = file.NextStaffChunk(n, 1)) {
        int x = 0;
        int y = 0;
        (void)file.GetPlacement(n, x, y);
        (void)GetNiffChunkKind(file.Image().Id(c));
        // An empty tag starts the list and the previous one continues it. The value is asked at
        // half the tag's size, so size 6 gives 3 and size 0 gives 0.
        for (NiffTag tag = file.NextTag(c, {}); !tag.IsNone(); tag = file.NextTag(c, tag))
            (void)file.Image().TagLong(tag, file.Image().TagSize(tag) / 2u);
        (void)file.GetString(file.StringOffsetAt(c, 1));
    }
}

// Runs one cursor forwards and a second backwards over the same file, both open at once. As a
// selector, 0 starts at the first entry and -2 steps on, -1 starts at the last and -3 steps back;
// a negative result ends the level.
void walk(CNiffFile& file)
{
    NiffFileInfo info;
    file.FormatInfo(info);
    const int n = file.OpenCursor();
    const int second = file.OpenCursor();
    for (int page = file.SelectPage(n, 0); page >= 0; page = file.SelectPage(n, -2)) {
        (void)file.GetPageSize(n);
        for (int system = file.SelectSystem(n, 0); system >= 0; system = file.SelectSystem(n, -2)) {
            (void)file.GetSystemRect(n);
            // Visits the system chunk's children and their children, two levels down.
            // CurrentSystem is dereferenced untested because the loop above has just selected a
            // system.
            for (NiffChunk c = file.FirstSystemChunk(n); !c.IsNone();
                 c = file.NextChild(file.CurrentSystem(n)->chunk, c))
                for (NiffChunk child = file.NextChild(c, {}); !child.IsNone();
                     child = file.NextChild(c, child))
                    (void)file.FindTag(child, 1);
            for (int staff = file.SelectStaff(n, 0); staff >= 0; staff = file.SelectStaff(n, -2))
                walkStaff(file, n);
        }
    }
    // Backwards, from the last of each level.
    for (int page = file.SelectPage(second, -1); page >= 0; page = file.SelectPage(second, -3))
        for (int system = file.SelectSystem(second, -1); system >= 0;
             system = file.SelectSystem(second, -3))
            for (int staff = file.SelectStaff(second, -1); staff >= 0;
                 staff = file.SelectStaff(second, -3))
                (void)file.NextStaffChunk(second, 0);
    for (const NiffChunk& chunk : file.Parts())
        (void)file.GetString(file.StringOffsetAt(chunk, 2));
    for (const NiffChunk& chunk : file.Fonts())
        (void)file.GetString(file.StringOffsetAt(chunk, 0));
    file.CloseCursor(second);
    file.CloseCursor(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    const CMemoryInput input(data, size);
    if (input.Path().empty())
        return 0;
    // Declared after the input, so it is destroyed first and the memory file outlives the loader.
    CNiffFile file;
    if (file.Load(input.Path()))
        walk(file);
    return 0;
}
