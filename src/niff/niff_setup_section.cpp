/*
 * Builds the setup list step by step: length table, file description, parts, string table, fonts,
 * INFO texts. The variant picks 2-byte or long offsets, single-file output and split instruments.
 * Part names, abbreviations and font faces go into one string table and the chunks hold their
 * offsets, so a string is added before the chunk that refers to it. A step returns false at its
 * first failure, and BuildSetupSection then returns null without removing what was already built.
 */
#include "niff/niff_setup_section.h"

#include "niff/niff_form.h"
#include "niff/niff_part_map.h"

namespace
{

// "nnfo": the program is a notation program.
constexpr int kProgramTypeNotation = 2;
constexpr int kStandardUnitsInches = 1;
constexpr int kStandardUnitsCentimetres = 2;
constexpr int kUnitWordPerMillimetre = 1;
constexpr int kUnitWordPerCentimetre = 2;
// Font sizes are written in twentieths of a point, negative.
constexpr int kFontSizeFactor = -20;
constexpr int kBoldWeight = 700;

bool buildInfo(CNiffForm& form, const NiffSetupSource& source, const NiffSetupVariant& variant)
{
    CNiffNiffInfo* info = form.NewNiffInfo(form.SetupList());
    if (!info)
        return false;
    info->SetVersion(variant.strVersion);
    info->SetProgramType(kProgramTypeNotation);
    // A resolution per millimetre is turned into one per centimetre: 20 per mm becomes 200. A unit
    // word other than 1 and 2 is taken as inches.
    if (source.nUnitWord == kUnitWordPerMillimetre) {
        info->SetStandardUnits(kStandardUnitsCentimetres);
        info->SetAbsoluteUnits(source.nResolution * 10);
    } else if (source.nUnitWord == kUnitWordPerCentimetre) {
        info->SetStandardUnits(kStandardUnitsCentimetres);
        info->SetAbsoluteUnits(source.nResolution);
    } else {
        info->SetStandardUnits(kStandardUnitsInches);
        info->SetAbsoluteUnits(source.nResolution);
    }
    info->SetMidiClocksPerQuarter(-1);
    if (variant.bSingleFile && source.nScoreParts > 1) {
        auto* count = form.AddScorePartCount(info);
        if (!count)
            return false;
        count->SetShort(source.nScoreParts);
    }
    return true;
}

// One "part" chunk with its fields and, outside the single file, its four
// per-voice tags and its instrument's program.
bool buildPart(CNiffForm& form, CNiffListChunk* parts, CNiffStringTable& strings,
               const NiffInstrument& instrument, int id, const NiffSetupVariant& variant)
{
    // The single file names no part.
    const std::string_view name =
        variant.bSingleFile ? std::string_view() : std::string_view(instrument.strName);
    const std::string_view abbreviation =
        variant.bSingleFile ? std::string_view() : std::string_view(instrument.strAbbreviation);
    // Both strings are stored before the chunk is made, so a refused string leaves no half-filled
    // part behind. Equal strings share an offset: in the single file the empty name and
    // abbreviation point to one entry.
    const std::int32_t nameOffset = strings.AddString(name, variant.bLongOffsets);
    const std::int32_t abbreviationOffset = strings.AddString(abbreviation, variant.bLongOffsets);
    if (nameOffset < 0 || abbreviationOffset < 0)
        return false;
    CNiffDataChunk* chunk;
    // Generic, so that it serves what NewPart and NewPartLong return alike; the result is kept as
    // a CNiffDataChunk pointer, which the tag calls below take.
    auto fill = [&](auto* part) {
        part->SetPartId(id);
        part->SetName(nameOffset);
        part->SetAbbreviation(abbreviationOffset);
        part->SetNumberOfStaves(1);
        part->SetMidiChannel(-1);
        part->SetMidiCable(-1);
        part->SetTransposition(instrument.nTransposition);
        return part;
    };
    if (variant.bLongOffsets) {
        auto* part = form.NewPartLong(parts);
        chunk = part ? fill(part) : nullptr;
    } else {
        auto* part = form.NewPart(parts);
        chunk = part ? fill(part) : nullptr;
    }
    if (!chunk)
        return false;
    if (variant.bSingleFile)
        return true;
    // Voices 1 to 4, each with its value.
    for (int voice = 1; voice <= 4; ++voice) {
        auto* tag = form.AddPartVoice(chunk);
        if (!tag)
            return false;
        // Byte 0 holds the voice and the short after it the value, so the four tags hold 1 and 0,
        // 2 and 10, 3 and 20, 4 and 30.
        tag->SetByte(0, voice);
        tag->SetShortAt(1, (voice - 1) * 10);
    }
    auto* program = form.AddPartProgram(chunk);
    if (!program)
        return false;
    program->SetShort(instrument.nProgram);
    return true;
}

bool buildParts(CNiffForm& form, CNiffStringTable& strings, const NiffSetupSource& source,
                const NiffSetupVariant& variant)
{
    CNiffListChunk* parts = form.NewPartsList();
    if (!parts)
        return false;
    CNiffPartMap* split = variant.pSplitParts;
    for (std::size_t t = 0; t < source.instruments.size(); ++t) {
        const int part = int(t);
        // Without a part map the template index itself is the part id.
        if (!split) {
            if (!buildPart(form, parts, strings, source.instruments[t], part, variant))
                return false;
            continue;
        }
        // Every staff the instrument has in one system is a part of its own.
        split->ResetPartCounters();
        // An instrument with a largest count of 2 gets two part chunks, with the ids MapPartId
        // gives in turn; one the map does not hold has a count of 0 and gets none. The reset
        // clears the running counts alone, so the ids still go on from the earlier parts' largest
        // counts.
        for (int n = split->LargestCount(part); n > 0; --n)
            if (!buildPart(form, parts, strings, source.instruments[t], split->MapPartId(part),
                           variant))
                return false;
    }
    return true;
}

bool buildFonts(CNiffForm& form, CNiffStringTable& strings, const NiffSetupSource& source,
                const NiffSetupVariant& variant)
{
    CNiffListChunk* fonts = form.NewFontsList();
    if (!fonts)
        return false;
    for (const NiffTextStyle& style : source.styles) {
        const std::int32_t face = strings.AddString(style.strFace, variant.bLongOffsets);
        if (face < 0)
            return false;
        // Bold is 1, italic 2 and underline 4, so bold italic gives 3. A weight other than exactly
        // 700 sets no bold bit.
        const int bits = (style.nWeight == kBoldWeight ? 1 : 0) | (style.bItalic ? 2 : 0) |
                         (style.bUnderline ? 4 : 0);
        auto fill = [&](auto* font) {
            font->SetFontName(face);
            // A height of 12 is written as -240.
            font->SetSize(style.nHeight * kFontSizeFactor);
            font->SetSpaceHeight(0);
            font->SetWhere(-1);
            font->SetStyle(bits);
            return true;
        };
        // Each branch wraps its own font pointer in a lambda called at once, so that both yield a
        // plain bool.
        const bool made = variant.bLongOffsets
                              ? [&] {
                                    auto* font = form.NewFontDescriptionLong(fonts);
                                    return font && fill(font);
                                }()
                              : [&] {
                                    auto* font = form.NewFontDescription(fonts);
                                    return font && fill(font);
                                }();
        if (!made)
            return false;
    }
    return true;
}

// Joins two failures in one false: a chunk that could not be made and a text that could not be
// stored.
bool addText(CNiffInfoChunk* chunk, std::string_view text)
{
    return chunk && chunk->SetText(text);
}

bool buildInfoTexts(CNiffForm& form, const NiffSetupSource& source, const NiffSetupVariant& variant)
{
    CNiffListChunk* info = form.NewInfoList();
    if (!info)
        return false;
    // The chain stops at the first failure. These three texts are fixed, while composer and title
    // below get a chunk only when they are not empty.
    if (!addText(form.NewInfoICOP(info), variant.bSingleFile ? kFfinCopyright : kNiffCopyright) ||
        !addText(form.NewInfoIENG(info), kNiffEngineer) ||
        !addText(form.NewInfoISFT(info), kNiffSoftware))
        return false;
    if (!source.strComposer.empty() && !addText(form.NewInfoIART(info), source.strComposer))
        return false;
    if (!source.strTitle.empty() && !addText(form.NewInfoINAM(info), source.strTitle))
        return false;
    return true;
}

} // namespace

CNiffStringTable* BuildSetupSection(CNiffForm& form, const NiffSetupSource& source,
                                    const NiffSetupVariant& variant)
{
    const bool table = variant.bLongOffsets ? form.NewChunkLengthTableLong(form.SetupList())
                                            : form.NewChunkLengthTable(form.SetupList());
    if (!table || !buildInfo(form, source, variant))
        return nullptr;
    // The part names go into the string table, which follows the parts in
    // the file: it is made first and joins the setup list after them.
    CNiffStringTable* strings = form.MakeStringTable();
    if (!strings)
        return nullptr;
    if (!buildParts(form, *strings, source, variant)) {
        // The table reports to the form only once it is in it: a string it
        // refused started past a 2-byte offset, or memory ran out.
        const bool tooFar =
            !variant.bLongOffsets && strings->Size() > CNiffStringTable::kMaxShortOffset;
        // The table's size is the offset its next string would get, so with 2-byte offsets a size
        // above 32767 is reported as the offset error and anything else as lack of memory.
        form.ReportError(tooFar ? NiffError::TextOffsetPast2Bytes : NiffError::OutOfMemory);
        return nullptr;
    }
    // Joining adds the table's present size and pad byte to the list. Strings added later, such as
    // the font faces, reach the list's size through the table itself.
    form.SetupList()->AddChild(*strings);
    if (!buildFonts(form, *strings, source, variant) || !buildInfoTexts(form, source, variant))
        return nullptr;
    return strings;
}
