/*
 * Turns chunks and whole forms into byte strings that tests can compare, and checks the sizes
 * chunks report against sizes worked out again from their content. The size check walks the tree
 * recursively and then measures the root's written bytes through the same memory sink the tests
 * use. A sink with a limit plays the part of a full disk. For a check from outside, bytes are
 * saved in a temporary folder and a Python tool is run on them through the shell, so the folder
 * must live until that run returns.
 */
#include "niff_test_support.h"

#include "niff/niff_data_chunk.h"
#include "niff/niff_form.h"
#include "niff/niff_info_chunk.h"
#include "niff/niff_list_chunk.h"
#include "niff/niff_string_table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // High digit first, so the byte 0x0a gives "0a" and each byte takes exactly two
        // characters.
        text += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

std::string Packed(std::string_view text)
{
    std::string packed;
    for (const char c : text)
        if (c != ' ')
            packed += c;
    return packed;
}

std::string BytesOf(const CNiffChunk& chunk)
{
    CNiffMemorySink sink;
    CNiffOutput out(sink);
    chunk.Write(out);
    std::string error;
    // Errors are collected by the output and asked for at the end. A failure is recorded without
    // stopping, so the caller still receives whatever bytes reached the sink.
    EXPECT_TRUE(out.Finish(&error)) << error;
    return sink.Bytes();
}

std::string FileOf(const CNiffForm& form)
{
    CNiffMemorySink sink;
    std::string error;
    EXPECT_TRUE(form.Write(sink, &error)) << error;
    return sink.Bytes();
}

namespace
{

std::string describe(const CNiffChunk& chunk)
{
    std::string id;
    // The first character of an id sits in the highest byte, so the shifts run 24, 16, 8, 0.
    for (int shift = 24; shift >= 0; shift -= 8)
        id += char((chunk.Id() >> shift) & 0xFF);
    if (const auto* list = dynamic_cast<const CNiffListChunk*>(&chunk)) {
        id += '(';
        for (int shift = 24; shift >= 0; shift -= 8)
            id += char((list->ListType() >> shift) & 0xFF);
        id += ')';
    }
    return id;
}

std::int32_t room(std::int32_t size)
{
    // Eight bytes of header, the data, and a pad byte after an odd size: sizes 5 and 6 both take
    // 14.
    return 8 + size + (size & 1);
}

// Goes depth first and returns the first broken rule, with the names of the enclosing chunks
// before it, joined by slashes. Empty means that all rules hold.
std::string brokenRule(const CNiffChunk& chunk, bool writeEach)
{
    const std::string name = describe(chunk);
    // Starting from the chunk's own size lets kinds with no formula below pass the size
    // comparison.
    std::int32_t expected = chunk.Size();
    if (const auto* list = dynamic_cast<const CNiffListChunk*>(&chunk)) {
        // Four bytes for the list type come before the members. Members of sizes 5 and 6 make 4 +
        // 14 + 14 = 32.
        expected = 4;
        for (const CNiffChunk* member = list->FirstMember(); member; member = member->Next()) {
            if (member->Parent() != list)
                return name + ": a member does not name it as parent";
            expected += room(member->Size());
            if (std::string broken = brokenRule(*member, writeEach); !broken.empty())
                return name + "/" + broken;
        }
    } else if (const auto* data = dynamic_cast<const CNiffDataChunk*>(&chunk)) {
        expected = data->FixedSize();
        for (const CNiffTag* tag = data->FirstTag(); tag; tag = tag->Next())
            expected += GetTagLength(*tag);
    } else if (const auto* table = dynamic_cast<const CNiffStringTable*>(&chunk)) {
        // Only a table inside a parent has a pad to be counted there; if the two disagreed, the
        // parent's size would be off by one.
        if (table->Parent() && table->PadInParent() != bool(table->Size() & 1))
            return name + ": its parent's pad count does not follow its size " +
                   std::to_string(table->Size());
    }
    if (expected != chunk.Size())
        return name + ": size " + std::to_string(chunk.Size()) + ", its content makes " +
               std::to_string(expected);
    if (writeEach) {
        const std::size_t written = BytesOf(chunk).size();
        if (std::int32_t(written) != room(chunk.Size()))
            return name + ": writes " + std::to_string(written) + " bytes for size " +
                   std::to_string(chunk.Size());
    }
    return {};
}

} // namespace

std::string BrokenSizeRule(const CNiffChunk& root)
{
    // The formulas over the whole tree, and the written length of the root,
    // which covers every chunk below it once.
    if (std::string broken = brokenRule(root, false); !broken.empty())
        return broken;
    const std::size_t written = BytesOf(root).size();
    if (std::int32_t(written) != room(root.Size()))
        return describe(root) + ": writes " + std::to_string(written) + " bytes for size " +
               std::to_string(root.Size());
    return {};
}

bool CFailingSink::Write(std::string_view bytes, std::string* error)
{
    ++m_nCalls;
    // The inner minimum keeps the unsigned subtraction from wrapping. With a limit of 10 and 8
    // bytes held, 2 remain: a write of 5 stores 2 and fails, while a write of 2 fills the sink and
    // succeeds.
    const std::size_t room = m_nLimit - std::min(m_nLimit, m_strBytes.size());
    m_strBytes.append(bytes.substr(0, room));
    if (bytes.size() <= room)
        return true;
    if (error)
        *error = "the disk is full";
    return false;
}

CTempFolder::CTempFolder()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which then
    // holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "niff-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        ADD_FAILURE() << "no temporary folder";
    m_strPath = pattern;
}

CTempFolder::~CTempFolder()
{
    // The overload with an error code does not throw for file system errors, as suits a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_strPath, ignored);
}

std::string CTempFolder::Path(std::string_view name) const
{
    return m_strPath + "/" + std::string(name);
}

ToolRun RunNiffTool(std::initializer_list<std::string> arguments)
{
    std::string command = std::string(ORVANTA_PYTHON) + " '" + ORVANTA_NIFF_TOOL + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    // Error output joins the pipe, so a test can show the tool's complaints along with its normal
    // output.
    command += " 2>&1";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t got;
    // Reading to the end before pclose keeps the tool from being cut off while it still has output
    // to write.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.strOutput.append(buffer, got);
    const int status = ::pclose(pipe);
    // Only a normal exit has a code; a tool ended by a signal gives -1, as does a pipe that never
    // opened.
    run.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ToolRun CheckFile(const CTempFolder& folder, std::string_view bytes)
{
    const std::string path = folder.Path("checked.nif");
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before the tool opens it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return RunNiffTool({"check", path});
}
