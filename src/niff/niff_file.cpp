/*
 * Serialises a complete form into memory and only then hands the bytes to the platform to replace
 * the target.
 */
#include "niff/niff_file.h"

#include "niff/niff_form.h"
#include "niff/niff_output.h"
#include "platform/replacement_file.h"

#include <new>

bool SaveNiffFile(const CNiffForm& form, const std::string& path, std::string* error)
{
    CNiffMemorySink bytes;
    try {
        // The form's size is exact: the file is 8 bytes more.
        bytes.Reserve(std::size_t(form.Size()) + 8);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "there is not enough memory";
        return false;
    }
    // A refused form ends here, before the target is touched; Write has already filled in the
    // reason.
    if (!form.Write(bytes, error))
        return false;
    return platform::ReplaceFileContents(path, bytes.Bytes(), error);
}
