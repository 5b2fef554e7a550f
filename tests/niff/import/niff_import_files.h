#pragma once
// The import's test files: written once per test program by
// import_cases.py (through the NIFF tool's writer) into a folder of their
// own, and read back as bytes for tests that change them.

#include <string>

// The path of the case `name` (without ".nif").
std::string ImportCase(const std::string& name);
std::string ReadBytes(const std::string& path);
// Writes `bytes` to a file of the cases' folder and returns its path.
std::string WriteCase(const std::string& name, const std::string& bytes);
