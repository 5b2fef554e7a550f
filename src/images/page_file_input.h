#pragma once
// Opening a page file for a reader: only a regular file that is not empty
// and within the reader's size limit is opened, without blocking on a pipe;
// every refusal becomes the message that names the file.

#include "images/image_failure.h"
#include "platform/input_file.h"

#include <cstdint>
#include <string>

// Opens `name` into `file` when it is a regular file of 1 to `limit` bytes.
// False, with the message in `failure`, otherwise.
bool OpenPageFile(const std::string& name, std::uint64_t limit, platform::CInputFile* file,
                  ImageFailure* failure);

// The refusal of a file of more than `limit` bytes.
ImageFailure PageFileTooLarge(const std::string& name, std::uint64_t limit);

// The refusal of a file that could not be opened or read.
ImageFailure PageFileError(const std::string& name, std::uint64_t limit,
                           platform::InputFileError error);
