#pragma once
// Writing a form to a file: the whole file is made in memory (its size is
// known from the form) and then replaces the target through the platform's
// replacement file, so a failure leaves whatever was there before and never
// a part of a NIFF file.

#include <string>

class CNiffForm;

// False, with the reason in `error` (worded to follow "could not be written:
// "), when the form refuses to be written or the file cannot be.
bool SaveNiffFile(const CNiffForm& form, const std::string& path, std::string* error);
