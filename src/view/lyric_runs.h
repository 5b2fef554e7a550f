#pragma once
// The verse lines of a stored lyric read in place, without copying: up to
// eight runs, each its characters and its style byte, as CFormattedText
// reads them. Only a lyric in the older form (lines led by the bytes 1, 2 or
// 3) is converted first, into storage of its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CLyricRuns
{
public:
    static constexpr int kMaxRuns = 8;

    explicit CLyricRuns(const char* lyric);
    CLyricRuns(const CLyricRuns&) = delete;
    CLyricRuns& operator=(const CLyricRuns&) = delete;

    // The verse lines, at most eight: 0 for a text of fewer than two bytes
    // or one empty line that ends a word.
    int Count() const { return m_nCount; }
    // Run n's characters and style byte; the caller keeps n below Count().
    std::string_view Text(int n) const { return m_aText[n]; }
    std::uint8_t Style(int n) const { return m_aStyle[n]; }

private:
    void parse(std::string_view text);

    std::string m_strConverted;
    std::array<std::string_view, kMaxRuns> m_aText{};
    std::array<std::uint8_t, kMaxRuns> m_aStyle{};
    int m_nCount = 0;
};
