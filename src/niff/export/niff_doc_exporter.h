#pragma once
// The NIFF export as the score document's Save As asks for it.

#include "vovdoc/doc_open_save.h"

class CNiffDocExporter final : public INiffExporter
{
public:
    int ExportFile(CEMFDoc& doc, const std::string& path) override;
    int ExportParts(CEMFDoc& doc, const std::string& path, const NiffVariantFlags& flags) override;
};
