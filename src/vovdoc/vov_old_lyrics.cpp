#include "vovdoc/vov_old_lyrics.h"

#include "store/chord_cursor.h"
#include "store/record_text.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr std::uint8_t kCodeMask = 0x0F;

// The score object as the object cursors reach it.
class CScoreHostOf : public IScoreHost
{
public:
    explicit CScoreHostOf(CScore& score) : m_score(score) {}
    ScoreHeader* GetHeader() const override { return m_score.GetHeader(); }
    ScoreContext* GetContext() const override { return m_score.GetContext(); }
    CTextStyleTable* GetTextStyles() override { return &m_score.m_TextStyles; }
    int CopyCursorPosition(int destination, int source, int depth) override
    {
        return m_score.CopyCursorPosition(destination, source, depth);
    }
    int GetStaffEntryPart(int cursor, int n) const override
    {
        return m_score.GetStaffEntryPart(cursor, n);
    }
    int SelectStaveOfPart(int cursor, int part) override
    {
        return m_score.SelectStaveOfPart(cursor, part);
    }
    void BeginEdit(int kind) override { m_score.BeginEdit(kind); }
    void EndEdit(bool commit) override { m_score.EndEdit(commit); }

private:
    CScore& m_score;
};

// Offsets of the stave's "vrte" records in stream order; grace chords are
// not part of a lyric line.
std::vector<int> chordOffsets(ScoreContext* context, int cursor)
{
    std::vector<int> offsets;
    auto* block = reinterpret_cast<std::uint8_t*>(GetStaveHeader(context, cursor));
    if (block == nullptr)
        return offsets;
    const StaveHeader* header = StaveHeaderOf(block);
    for (int at = 0; at < header->m_nUsed;) {
        const std::uint8_t* record = StaveStreamOf(block) + at;
        if (record[4] == 0)
            break;
        if (HasTag(record, "vrte"))
            offsets.push_back(at);
        at += record[4];
    }
    return offsets;
}

} // namespace

void ConvertOldLyrics(CScore& score, int cursor)
{
    ScoreContext* context = score.GetContext();
    const std::vector<int> chords = chordOffsets(context, cursor);
    if (chords.empty())
        return;
    CScoreHostOf host(score);
    // Per lyric line, the chord that carried that line last.
    int position[kMaxTextLines];
    for (int& p : position)
        p = chords.front();
    for (std::size_t k = 1; k < chords.size(); ++k) {
        CChordCursor current(&host, cursor, chords[k]);
        const CRecordText c(current.GetLyric());
        const int lines = std::min(c.CountLines(), kMaxTextLines);
        for (int i = 0; i < lines; ++i) {
            CChordCursor previous(&host, cursor, position[i]);
            const char* old = previous.GetLyric();
            CRecordText p(old);
            std::uint8_t style = p.GetLineStyle(i);
            const std::uint8_t before = style & kCodeMask;
            if ((c.GetLineStyle(i) & kCodeMask) == kKindHyphen)
                style = static_cast<std::uint8_t>((style & ~kCodeMask) | kKindHyphen);
            else if ((style & kCodeMask) == kKindHyphen)
                style = static_cast<std::uint8_t>((style & ~kCodeMask) | kKindWordEnd);
            if ((style & kCodeMask) != before) {
                p.Text().SetLineStyle(i, style);
                const std::string& text = p.Text().GetText();
                if (old != nullptr && std::strlen(old) == text.size()) {
                    // Same length: the entry keeps its place and its style.
                    std::memcpy(const_cast<char*>(old), text.data(), text.size());
                } else {
                    previous.SetLyric(text.c_str());
                    previous.SetLyricAttr(1);
                }
            }
            position[i] = chords[k];
        }
    }
}

void InstallOldLyricConverter()
{
    OldLyricConverter() = [](CScore& score, int cursor) { ConvertOldLyrics(score, cursor); };
}
