/*
 * Fetches the names of programs and drum keys from the installed source and turns them into
 * display text. The two lookups copy into a caller's buffer, and the two formatters call them with
 * a buffer of their own. Without a source the name is empty, and the formatters then fall back to
 * a numbered label.
 */
#include "program_names.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kLabelLength = 64;
constexpr int kFirstDrumSet = 7;

// Cuts the name to `size` - 1 characters and returns the length copied, not the full one. A null
// buffer or a size below 1 gives 0.
int copyName(const std::string& name, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const int length = std::min(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

std::string label(const char* name, int number)
{
    if (name[0] != '\0')
        return name;
    // Numbers are shown counting from 1, so an unnamed program 0 reads "- 1 -".
    return "- " + std::to_string(number + 1) + " -";
}

} // namespace

platform::CServiceSlot<IProgramNameSource*>& ProgramNameSourceSlot()
{
    static platform::CServiceSlot<IProgramNameSource*> slot;
    return slot;
}

IProgramNameSource* SetProgramNameSource(IProgramNameSource* source)
{
    return ProgramNameSourceSlot().Set(source);
}

int GetProgramName(int nameSet, int program, char* buffer, int size)
{
    const IProgramNameSource* source = ProgramNameSourceSlot().Installed();
    return copyName(source != nullptr ? source->ProgramName(nameSet, program) : std::string{},
                    buffer, size);
}

int GetDrumName(int nameSet, int key, char* buffer, int size)
{
    const IProgramNameSource* source = ProgramNameSourceSlot().Installed();
    return copyName(source != nullptr ? source->DrumName(nameSet, key) : std::string{}, buffer,
                    size);
}

std::string FormatProgramName(int program, int nameSet)
{
    char name[kLabelLength + 1] = {};
    GetProgramName(nameSet, program, name, sizeof name);
    return label(name, program);
}

std::string FormatDrumName(int key, int nameSet)
{
    char name[kLabelLength + 1] = {};
    // Lower name sets are raised to 7: 3 becomes 7, while 9 stays.
    GetDrumName(std::max(nameSet, kFirstDrumSet), key, name, sizeof name);
    return label(name, key);
}
