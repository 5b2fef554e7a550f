// The lyrics of a chord: one "lyrc" per verse, a hyphenated word joined
// into one text over the chords it spans with continuation nodes at the
// later ones (except in the variant that writes every syllable on its own).

#include "niff/export/niff_export.h"
#include "niff/export/niff_export_pass.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "store/formatted_text.h"
#include "store/obj_cursor.h"
#include "store/text_table.h"

namespace
{

// A line style whose high nibble is 1 aligns the syllable left: its
// reference point is the text's left.
constexpr int kAlignedLeftNibble = 1;

bool hyphenated(std::uint8_t style)
{
    return (style & 0x0F) == kKindHyphen;
}

} // namespace

CFormattedText CNiffExport::lyricOf(const std::uint8_t* chord, int* style) const
{
    const int index = ChordView(chord).m_nLyric;
    const CStaveTextTable table(&m_Score, kNiffWalkCursor);
    const char* text = index > 0 ? table.GetString(index) : nullptr;
    if (style != nullptr)
        *style = text != nullptr ? table.GetStyle(index, false) : 0;
    // A chord without lyric has no lines at all.
    return text != nullptr ? CFormattedText(text) : CFormattedText("");
}

bool CNiffExport::writeLyrics(const StaffPass& pass, const std::uint8_t* chord)
{
    int style = 0;
    const CFormattedText lyric = lyricOf(chord, &style);
    const int lines = lyric.CountLines();
    const std::vector<std::uint8_t*>& records = *pass.pRecords;
    // The verse state holds eight verses; further lines are not written.
    for (int verse = 0; verse < kMaxTextLines; ++verse) {
        const std::size_t i = std::size_t(verse);
        const std::string line = verse < lines ? lyric.GetLine(verse) : std::string();
        if (line.empty()) {
            m_abLyricJoined[i] = false;
            continue;
        }
        const std::uint8_t lineStyle = lyric.GetLineStyle(verse);
        const int verseNumber = m_Variant.bSingleFile ? verse : verse + 1;
        const bool alignedLeft = lineStyle >> 4 == kAlignedLeftNibble;
        const bool joins = hyphenated(lineStyle) && !m_Variant.bLyricIds;
        std::int32_t text = -1;
        int syllables = 1;
        const bool continuation = m_abLyricJoined[i];
        if (!continuation) {
            std::string joined = line;
            if (joins) {
                for (std::size_t at = pass.nAt + 1; at < records.size(); ++at) {
                    if (TagOfRecord(records[at]) != ObjTag("vrte"))
                        continue;
                    const CFormattedText next = lyricOf(records[at], nullptr);
                    const std::string syllable = next.GetLine(verse);
                    if (syllable.empty() || !next.HasLine(verse))
                        break;
                    joined += "\\-" + syllable;
                    ++syllables;
                    if (!hyphenated(next.GetLineStyle(verse)))
                        break;
                }
            }
            if (!m_Variant.bSingleFile)
                syllables = 1;
            else if (syllables > 1)
                m_anLyricIds[i] = newId();
            text = addString(joined);
            if (m_pForm->HasError())
                return false;
        }
        const auto fill = [&](auto* chunk) {
            if (chunk == nullptr)
                return false;
            chunk->SetText(text);
            chunk->SetVerseNumber(verseNumber);
            if (!NiffAddAnchorOverride(*m_pForm, chunk, NiffFourCC("tmsl")))
                return false;
            if (continuation) {
                if (!NiffAddShortTag(m_pForm->AddId(chunk), m_anLyricIds[i]))
                    return false;
            } else if (syllables > 1) {
                if (!NiffAddShortTag(m_pForm->AddId(chunk), m_anLyricIds[i]) ||
                    !NiffAddShortTag(m_pForm->AddNumberOfNodes(chunk), syllables))
                    return false;
            } else if (m_Variant.bLyricIds) {
                // Every syllable of this variant is a lyric of its own id.
                if (!NiffAddShortTag(m_pForm->AddId(chunk), newId()))
                    return false;
            }
            if (alignedLeft) {
                CNiffTagOf<4>* reference = m_pForm->AddReferencePointOverride(chunk);
                if (reference == nullptr)
                    return false;
                reference->SetByte(0, 0);
                reference->SetByte(1, 1);
                reference->SetByte(2, 0);
                reference->SetByte(3, 0);
            }
            return continuation || (style & kNiffNoFontBit) != 0 ||
                   NiffAddShortTag(m_pForm->AddFontId(chunk), style);
        };
        if (!(m_Variant.bLongOffsets ? fill(m_pForm->NewLyricLong(nullptr))
                                     : fill(m_pForm->NewLyric(nullptr))))
            return false;
        m_abLyricJoined[i] = joins;
    }
    return true;
}
