#pragma once
// Helpers of the NIFF tests: bytes as hex, a chunk's written bytes, the size
// rules checked over a whole tree, sinks that fail, and the NIFF tool.

#include "niff/niff_output.h"

#include <cstddef>
#include <string>
#include <string_view>

class CNiffChunk;
class CNiffForm;

// Lower-case hex, two digits a byte, no spaces.
std::string Hex(std::string_view bytes);
// `text` without its spaces, so that expected bytes can be grouped.
std::string Packed(std::string_view text);
// The bytes `chunk` writes: header, data, pad.
std::string BytesOf(const CNiffChunk& chunk);
// The file the form writes; fails the test when it refuses.
std::string FileOf(const CNiffForm& form);

// Empty when every chunk under `root` keeps the size rules: a list's size is
// 4 + (8 + size + pad) over its members, a data chunk's its fixed size plus
// its tags' lengths, a string table's pad is counted in its parent exactly
// when its size is odd, and each chunk writes 8 + size + pad bytes. Else the
// first broken rule.
std::string BrokenSizeRule(const CNiffChunk& root);

// Takes the first `limit` bytes, then refuses.
class CFailingSink final : public CNiffByteSink
{
public:
    explicit CFailingSink(std::size_t limit) : m_nLimit(limit) {}
    bool Write(std::string_view bytes, std::string* error) override;
    const std::string& Bytes() const { return m_strBytes; }
    int Calls() const { return m_nCalls; }

private:
    std::size_t m_nLimit;
    std::string m_strBytes;
    int m_nCalls = 0;
};

// A folder of its own for one test, removed with everything in it.
class CTempFolder
{
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    std::string Path(std::string_view name) const;

private:
    std::string m_strPath;
};

struct ToolRun {
    int nExit = -1;
    std::string strOutput;
};
// Runs tests/niff/niff_tool.py with `arguments` (each quoted for the shell).
ToolRun RunNiffTool(std::initializer_list<std::string> arguments);
// Writes `bytes` into `folder` and runs the tool's check on the file.
ToolRun CheckFile(const CTempFolder& folder, std::string_view bytes);
