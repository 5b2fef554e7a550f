#pragma once
// The text of the Error Report: one entry of the error stack a failed scan
// passes on per line pair, with the text of its status code.

#include <string>

// One entry of the error stack.
struct ErrorStackEntry {
    int m_nCode = -1;
    std::string m_strName;
    long m_nFirst = 0;
    long m_nSecond = 0;
    long m_nThird = 0;
};

// "Error-" and the text of a status code the program produces (image_handle.h),
// or "Undefined Error" for any other.
std::string ErrorCodeText(int code);

// The lines of `count` stack entries, each "[%d] %s (%d) Code=%d (%ld, %ld)",
// its code's text, and an empty line, all ending in "\r\n". The program keeps
// no error stack, so every entry is code -1 without a name. Empty for a count
// of 0 or less.
std::string ErrorReportText(int count);
