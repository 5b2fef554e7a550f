#pragma once
// Small readers over the chunks of an exported staff.

#include "niff_export_fixture.h"

#include <string>
#include <vector>

// The record lists one after the other.
std::vector<RecordBytes> Concat(std::initializer_list<std::vector<RecordBytes>> parts);
std::string Joined(const std::vector<std::string>& ids);
// The chunks of one kind, in order.
std::vector<NiffChunkRead> OfKind(const std::vector<NiffChunkRead>& chunks, const std::string& id);
// The start times of the time-slices of a type, reduced.
std::vector<std::string> SliceTimes(const std::vector<NiffChunkRead>& chunks, int type);
std::vector<int> Values(const QJsonArray& array);
// The text at a string offset of the file, from the tool's JSON.
std::string StringAt(const std::string& path, int offset);

inline constexpr int kMeasureSlice = 1;
inline constexpr int kEventSlice = 2;
