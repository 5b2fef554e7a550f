#pragma once
// A temporary folder of the test program's own, made at start and removed
// with everything in it at the end, given to GoogleTest as its TempDir():
// test programs that run at once (CTest runs several, and two checkouts may
// test on one machine) never write each other's files of the same name.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class CPrivateTempDir
{
public:
    CPrivateTempDir()
    {
        const char* base = std::getenv("TEST_TMPDIR");
        if (base == nullptr || *base == '\0')
            base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/orvanta-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_strPath = pattern;
        ::setenv("TEST_TMPDIR", (m_strPath + "/").c_str(), 1);
    }
    ~CPrivateTempDir()
    {
        std::error_code ignored;
        if (!m_strPath.empty())
            std::filesystem::remove_all(m_strPath, ignored);
    }
    CPrivateTempDir(const CPrivateTempDir&) = delete;
    CPrivateTempDir& operator=(const CPrivateTempDir&) = delete;

private:
    std::string m_strPath;
};
