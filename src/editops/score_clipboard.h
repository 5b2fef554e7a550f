#pragma once
// Where score selections go and come from: the system clipboard under the
// private MIME type of the score clipboard block (score_clipboard_format.h).
// Core code reaches it only through IScoreClipboard, so copying and pasting
// run headless; the program puts the QClipboard implementation behind it
// (editing/qt_score_clipboard_ui.h), tests the one in memory below.

#include <cstddef>
#include <cstdint>
#include <vector>

class IScoreClipboard
{
public:
    virtual ~IScoreClipboard() = default;
    // Whether the clipboard offers a score block now.
    virtual bool HasScoreBlock() const = 0;
    // Empties the clipboard and puts the block on it; false when refused.
    virtual bool SetScoreBlock(const std::uint8_t* data, std::size_t size) = 0;
    // The block on offer; empty when there is none.
    virtual std::vector<std::uint8_t> GetScoreBlock() const = 0;
};

// The format's name on the clipboard: the MIME type it travels under.
const char* GetScoreClipboardFormat();

// Whether a paste of score content can be offered.
bool CanPasteScore(const IScoreClipboard& clipboard);

// A clipboard held in memory: what headless runs and tests copy into; it
// can be told to refuse the next block.
class CMemoryScoreClipboard final : public IScoreClipboard
{
public:
    bool HasScoreBlock() const override { return m_bHasBlock; }
    bool SetScoreBlock(const std::uint8_t* data, std::size_t size) override;
    std::vector<std::uint8_t> GetScoreBlock() const override { return m_abBlock; }

    bool m_bRefuse = false; // the next SetScoreBlock fails and changes nothing
    int m_nSets = 0;        // blocks accepted

private:
    bool m_bHasBlock = false;
    std::vector<std::uint8_t> m_abBlock;
};
