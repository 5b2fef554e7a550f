/*
 * Turns the ways a page file can be refused at opening into messages that name it; OpenPageFile
 * succeeds only for an opened file that holds at least one byte.
 */
#include "images/page_file_input.h"

#include "images/image_strings.h"

ImageFailure PageFileTooLarge(const std::string& name, std::uint64_t limit)
{
    // The limit is shown in whole units of 1,048,576 bytes, rounded down: 50,000,000 bytes give
    // 47.
    return MakeImageFailure(IDS_IMAGE_FILE_TOO_LARGE, {name, std::to_string(limit >> 20)});
}

ImageFailure PageFileError(const std::string& name, std::uint64_t limit,
                           platform::InputFileError error)
{
    switch (error) {
    case platform::InputFileError::TooLarge:
        return PageFileTooLarge(name, limit);
    case platform::InputFileError::OutOfMemory:
        return MakeImageFailure(IDS_IMAGE_NO_MEMORY_READ, {name});
    default:
        return MakeImageFailure(IDS_IMAGE_CANNOT_OPEN, {name}, platform::InputFileErrorText(error));
    }
}

bool OpenPageFile(const std::string& name, std::uint64_t limit, platform::CInputFile* file,
                  ImageFailure* failure)
{
    const platform::InputFileError error = file->Open(name, limit);
    if (error != platform::InputFileError::None) {
        *failure = PageFileError(name, limit, error);
        return false;
    }
    // An empty file opens without error, so its size needs a test of its own.
    if (file->Size() == 0) {
        *failure = MakeImageFailure(IDS_IMAGE_FILE_EMPTY, {name});
        return false;
    }
    return true;
}
