/*
 * Turns a click into a properties dialog and writes the answer back into the score's records.
 * ShowObjectProperties finds the record under the point and routes it by tag; trills, stems,
 * arpeggios and tuplets have handlers of their own, and the rest go through showValueProperties,
 * where a Target tells the helpers which kind it is and where its start and end records lie. Each
 * path reads the record into a dialog, leaves with 0 on cancel, writes inside a CUndoableEdit
 * scope and then calls finish for the MIDI and the redraw scope. Offsets count only while cursor 0
 * stays on the clicked stave.
 */
#include "notation_tools/properties_mode.h"

#include "dialogs/arpeggio_prop_dlg.h"
#include "dialogs/object_properties_dlg.h"
#include "dialogs/properties_dialogs.h"
#include "dialogs/stem_prop_dlg.h"
#include "dialogs/trill_prop_dlg.h"
#include "editing/edit_mode.h"
#include "notation_tools/redraw_scope.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_edit.h"
#include "platform/vov_document_block.h"
#include "platform/vov_document_tables.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/tagged_cursors.h"
#include "store/vov_object.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/commands/object_properties.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdint>

using namespace tool_edit;

namespace
{

// The two-value dialog's kinds.
enum class ValueKind {
    HairpinCrescendo,
    HairpinDecrescendo,
    TextCrescendo,
    TextDecrescendo,
    // Dynamics, TempoWord and Slur hold a single value and use the second slider only; the other
    // kinds are a start and end pair.
    Dynamics,
    TempoWord,
    Slur,
    Accelerando,
    Decelerando,
    Ritenuto,
};

// Velocities, tempos in beats per minute and percentages of the sliders.
constexpr int kMinVelocity = 10;
constexpr int kMaxVelocity = 127;
// The pair swaps for a falling kind: a crescendo's factory setting runs from 50 to 105, a
// decrescendo's from 105 to 50.
constexpr int kFactoryLowVelocity = 50;
constexpr int kFactoryHighVelocity = 105;
constexpr int kMinTempo = 20;
constexpr int kMaxTempo = 400;
// A tempo word's built-in tempo: its code times this, in beats per minute.
constexpr int kTempoPerCode = 30;
constexpr int kMinSlurExtension = 10;
constexpr int kMaxSlurExtension = 50;
constexpr int kFactorySlurExtension = 25;
// Accelerandos run from 100 to 400 percent and slowing lines from 35 to 100, so the two ranges
// meet at full tempo, which is the factory start of both.
constexpr int kMinAccelerando = 100;
constexpr int kMaxAccelerando = 400;
constexpr int kFactoryAccelerandoEnd = 150;
constexpr int kMinSlowing = 35;
constexpr int kMaxSlowing = 100;
constexpr int kFullTempo = 100;
// Bits of the records' values.
constexpr int kHairpinCrescendoBit = 0x01;
constexpr int kCrescendoLineBit = 0x01;
// Set means the falling kind here, the reverse of the two crescendo bits above, where set means
// rising.
constexpr int kDecelerandoBit = 0x08;
// A slur's byte packs two things: the low seven bits are the extension, the top bit says none. An
// extension of 25 with none set is 0x19 | 0x80 = 0x99, so the number survives while the slur is
// switched off.
constexpr std::uint8_t kSlurNoneBit = 0x80;
constexpr std::uint8_t kSlurExtensionMask = 0x7F;
// The "VOVDocument" bytes of the defaults.
constexpr std::size_t kHairpinCrescendoStart = 49;
constexpr std::size_t kHairpinCrescendoEnd = 50;
// For the decrescendos the end comes before the start, unlike the crescendos, so a pair can't be
// read as first byte, then next byte.
constexpr std::size_t kHairpinDecrescendoEnd = 51;
constexpr std::size_t kHairpinDecrescendoStart = 52;
constexpr std::size_t kLineCrescendoStart = 53;
constexpr std::size_t kLineCrescendoEnd = 54;
constexpr std::size_t kLineDecrescendoEnd = 55;
constexpr std::size_t kLineDecrescendoStart = 56;
// The tempo line defaults lie two bytes apart because they are 16-bit words: a percentage can
// reach 400, which a byte can't hold.
constexpr std::size_t kAccelerandoStart = 90;
constexpr std::size_t kAccelerandoEnd = 92;
constexpr std::size_t kDecelerandoStart = 94;
constexpr std::size_t kDecelerandoEnd = 96;
constexpr std::size_t kSlurDefault = 99;
constexpr std::size_t kRitenutoStart = 100;
constexpr std::size_t kRitenutoEnd = 102;

// Where a pair of defaults lives: two bytes, or two 16-bit words.
struct DefaultPair {
    // Offsets in the order of the dialog's rows, start value first, whatever their order in the
    // block. A first offset of 0 means the kind has no pair here.
    std::size_t nFirst;
    std::size_t nSecond;
    bool bWords;
};

// What the record under the point is, with its end part.
struct Target {
    ValueKind kind;
    // Both point straight into the stave's record bytes, so a write through them changes the
    // score. The end pointer stays null for dynamics and tempo words, which have no end part.
    std::uint8_t* pStart;
    std::uint8_t* pEnd;
};

// Used for both reading and storing, so the two directions can't disagree on an offset or a width.
// The single-value kinds fall to the zero pair and handle their default themselves.
DefaultPair defaultsOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::HairpinCrescendo:
        return {kHairpinCrescendoStart, kHairpinCrescendoEnd, false};
    case ValueKind::HairpinDecrescendo:
        return {kHairpinDecrescendoStart, kHairpinDecrescendoEnd, false};
    case ValueKind::TextCrescendo:
        return {kLineCrescendoStart, kLineCrescendoEnd, false};
    case ValueKind::TextDecrescendo:
        return {kLineDecrescendoStart, kLineDecrescendoEnd, false};
    case ValueKind::Accelerando:
        return {kAccelerandoStart, kAccelerandoEnd, true};
    case ValueKind::Decelerando:
        return {kDecelerandoStart, kDecelerandoEnd, true};
    case ValueKind::Ritenuto:
        return {kRitenutoStart, kRitenutoEnd, true};
    default:
        return {0, 0, false};
    }
}

int readDefault(std::size_t at, bool word)
{
    return word ? g_VovDocBlock.Word(at) : g_VovDocBlock.Byte(at);
}

// The value is cut to the width given, so the flag must be the one from the same DefaultPair: 400
// written as a byte would become 144.
void writeDefault(std::size_t at, bool word, int value)
{
    if (word)
        g_VovDocBlock.SetWord(at, static_cast<std::uint16_t>(value));
    else
        g_VovDocBlock.SetByte(at, static_cast<std::uint8_t>(value));
}

void setRange(ObjectPropertiesDlg& dialog, int minimum, int maximum)
{
    dialog.nMinimum = minimum;
    dialog.nMaximum = maximum;
}

void setFactory(ObjectPropertiesDlg& dialog, int first, int second)
{
    dialog.nFactoryFirst = first;
    dialog.nFactorySecond = second;
}

// The two-value setups of a rising or falling pair.
void setRising(ObjectPropertiesDlg& dialog, int captionId, int questionId)
{
    // A rising pair asks the dialog to keep the end value no lower than the start, a falling one
    // the opposite; equal values satisfy both.
    dialog.nCaptionId = captionId;
    dialog.nCheckTextId = questionId;
    dialog.bSecondAtLeastFirst = true;
}

void setFalling(ObjectPropertiesDlg& dialog, int captionId, int questionId)
{
    dialog.nCaptionId = captionId;
    dialog.nCheckTextId = questionId;
    dialog.bFirstAtLeastSecond = true;
}

// One slider: the second row only, apply-to-all preset.
void setSingle(ObjectPropertiesDlg& dialog, int captionId, int labelId, int questionId)
{
    dialog.nCaptionId = captionId;
    dialog.nSecondLabelId = labelId;
    dialog.nCheckTextId = questionId;
    // With the first row hidden, the value travels in the dialog's second fields alone, which is
    // why the single-value kinds read and write nSecond throughout.
    dialog.bHideFirstRow = true;
    dialog.bApplyToAll = true;
}

// The dialog's setup for the target: texts, range, factory and default
// pairs, the record's values.
ObjectPropertiesDlg setupOf(const Target& target)
{
    // Filled in three passes over the kind: texts plus everything a single-value kind needs, then
    // factory values and tempo ranges, then row labels and the values of the line records. A new
    // kind has to be considered in each of them.
    ObjectPropertiesDlg dialog;
    const DefaultPair defaults = defaultsOf(target.kind);
    switch (target.kind) {
    case ValueKind::HairpinCrescendo:
    case ValueKind::HairpinDecrescendo:
        if (target.kind == ValueKind::HairpinCrescendo)
            setRising(dialog, kIdsHairpinProperties, kIdsAllHairpins);
        else
            setFalling(dialog, kIdsHairpinProperties, kIdsAllHairpins);
        // A hairpin keeps its start velocity in the start record and its end velocity in the end
        // part, both in the playback byte.
        dialog.nFirst = LineView(target.pStart).m_bPlayback;
        dialog.nSecond = LineView(target.pEnd).m_bPlayback;
        setRange(dialog, kMinVelocity, kMaxVelocity);
        break;
    case ValueKind::TextCrescendo:
        setRising(dialog, kIdsCrescendoProperties, kIdsAllCrescendos);
        break;
    case ValueKind::TextDecrescendo:
        setFalling(dialog, kIdsDecrescendoProperties, kIdsAllDecrescendos);
        break;
    case ValueKind::Accelerando:
        setRising(dialog, kIdsAccelerandoProperties, kIdsAllTempoLines);
        break;
    case ValueKind::Decelerando:
        setFalling(dialog, kIdsDecelerandoProperties, kIdsAllTempoLines);
        break;
    case ValueKind::Ritenuto:
        setFalling(dialog, kIdsRitenutoProperties, kIdsAllTempoLines);
        break;
    case ValueKind::Dynamics: {
        const DynamicRecord& mark = DynamicView(target.pStart);
        setSingle(dialog, kIdsDynamicProperties, kIdsVolumeLabel, kIdsAllDynamics);
        setRange(dialog, kMinVelocity, kMaxVelocity);
        // Factory and default velocities depend on which mark this is, so both are looked up by
        // the mark's own code and not from a fixed place in the block.
        dialog.nFactorySecond = GetDefaultDynamicsVelocity(mark.m_bMark);
        dialog.nDefaultSecond = GetDynamicsVelocity(mark.m_bMark);
        dialog.nSecond = mark.m_bVelocity;
        break;
    }
    case ValueKind::TempoWord: {
        const TempoWordRecord& word = TempoWordView(target.pStart);
        setSingle(dialog, kIdsTempoMarkProperties, kIdsTempoLabel, kIdsAllTempoMarks);
        setRange(dialog, kMinTempo, kMaxTempo);
        // A word with code 4, for example, has a factory tempo of 4 * 30 = 120, while the default
        // comes from the table the user can change.
        dialog.nFactorySecond = word.m_bWord * kTempoPerCode;
        dialog.nDefaultSecond = GetTempoMarkBpm(word.m_bWord);
        dialog.nSecond = word.m_nBpm;
        break;
    }
    case ValueKind::Slur: {
        // The default and the record's own byte share one layout, so both are split the same way:
        // 0x99 gives an extension of 25 with none ticked. Slurs are the one kind here that shows
        // the none choice.
        const std::uint8_t stored = g_VovDocBlock.Byte(kSlurDefault);
        const std::uint8_t value = CurveView(target.pStart).m_bPlayback;
        setSingle(dialog, kIdsSlurProperties, kIdsExtendLabel, kIdsAllSlurs);
        setRange(dialog, kMinSlurExtension, kMaxSlurExtension);
        dialog.nFactorySecond = kFactorySlurExtension;
        dialog.nDefaultSecond = stored & kSlurExtensionMask;
        dialog.bDefaultNone = (stored & kSlurNoneBit) != 0;
        dialog.bHideNone = false;
        dialog.nSecond = value & kSlurExtensionMask;
        dialog.bNone = (value & kSlurNoneBit) != 0;
        break;
    }
    }
    switch (target.kind) {
    case ValueKind::HairpinCrescendo:
    case ValueKind::TextCrescendo:
        setFactory(dialog, kFactoryLowVelocity, kFactoryHighVelocity);
        break;
    case ValueKind::HairpinDecrescendo:
    case ValueKind::TextDecrescendo:
        setFactory(dialog, kFactoryHighVelocity, kFactoryLowVelocity);
        break;
    case ValueKind::Accelerando:
        setRange(dialog, kMinAccelerando, kMaxAccelerando);
        setFactory(dialog, kFullTempo, kFactoryAccelerandoEnd);
        break;
    case ValueKind::Decelerando:
    case ValueKind::Ritenuto:
        setRange(dialog, kMinSlowing, kMaxSlowing);
        setFactory(dialog, kFullTempo, kMinSlowing);
        break;
    // Dynamics, tempo words and slurs already got their range and factory value in the first pass.
    default:
        break;
    }
    switch (target.kind) {
    case ValueKind::TextCrescendo:
    case ValueKind::TextDecrescendo:
        // The text crescendos hold velocities, the tempo lines percentages whose range is already
        // set. Past this point they share the same record fields, hence the fallthrough.
        setRange(dialog, kMinVelocity, kMaxVelocity);
        [[fallthrough]];
    case ValueKind::Accelerando:
    case ValueKind::Decelerando:
    case ValueKind::Ritenuto:
        dialog.nFirstLabelId =
            target.kind == ValueKind::TextCrescendo || target.kind == ValueKind::TextDecrescendo
                ? kIdsStartLabel
                : kIdsStartPercentLabel;
        dialog.nSecondLabelId =
            target.kind == ValueKind::TextCrescendo || target.kind == ValueKind::TextDecrescendo
                ? kIdsEndingLabel
                : kIdsEndingPercentLabel;
        // The start value sits in the line's start record and the end value in its end part, which
        // has a record layout of its own, so each needs its own view.
        dialog.nFirst = ExtenderLineView(target.pStart).m_nTableValue;
        dialog.nSecond = ExtenderPartView(target.pEnd).m_nTableValue;
        break;
    case ValueKind::HairpinCrescendo:
    case ValueKind::HairpinDecrescendo:
        dialog.nFirstLabelId = kIdsStartLabel;
        dialog.nSecondLabelId = kIdsEndingLabel;
        break;
    default:
        break;
    }
    // Skipped for the single-value kinds, whose default was set above and would otherwise be
    // overwritten from byte 0. For a hairpin decrescendo this reads byte 52 as the first value and
    // byte 51 as the second.
    if (defaults.nFirst != 0) {
        dialog.nDefaultFirst = readDefault(defaults.nFirst, defaults.bWords);
        dialog.nDefaultSecond = readDefault(defaults.nSecond, defaults.bWords);
    }
    // Has to come last, once the range and the values are all in place.
    dialog.ClampValues();
    return dialog;
}

// The kind of a start record, and its end part; false for a kind without
// the two-value dialog or a start whose end is missing.
bool findTarget(CScore& score, int offset, Target& target)
{
    CObjCursor at(&score, 0, offset);
    std::uint8_t* record = at.GetObject();
    const std::uint32_t tag = TagValueOf(record);
    target.pStart = record;
    target.pEnd = nullptr;
    // Dynamics and tempo words are complete in one record, so they return before the search for an
    // end part.
    if (tag == ObjTag("dyns")) {
        target.kind = ValueKind::Dynamics;
        return true;
    }
    if (tag == ObjTag("temp")) {
        target.kind = ValueKind::TempoWord;
        return true;
    }
    // One tag covers both directions of a hairpin, and likewise of the text and tempo lines, so a
    // bit in the record decides. An "acct" line with variant 0x08 is a decelerando, one with that
    // bit clear an accelerando.
    if (tag == ObjTag("dyna"))
        target.kind = (LineView(record).m_bValue & kHairpinCrescendoBit) != 0
                          ? ValueKind::HairpinCrescendo
                          : ValueKind::HairpinDecrescendo;
    else if (tag == ObjTag("slur"))
        target.kind = ValueKind::Slur;
    else if (tag == ObjTag("cres"))
        target.kind = (ExtenderLineView(record).m_wVariant & kCrescendoLineBit) != 0
                          ? ValueKind::TextCrescendo
                          : ValueKind::TextDecrescendo;
    else if (tag == ObjTag("acct"))
        target.kind = (ExtenderLineView(record).m_wVariant & kDecelerandoBit) != 0
                          ? ValueKind::Decelerando
                          : ValueKind::Accelerando;
    else if (tag == ObjTag("ritt"))
        target.kind = ValueKind::Ritenuto;
    else
        return false;
    // Everything that gets here needs an end part, slurs included, even though a slur's value is
    // held in its start record alone.
    CSimpleSymCursor start(tag, &score, 0, offset);
    const int end = start.FindEndPart();
    if (end < 0)
        return false;
    target.pEnd = CObjCursor(&score, 0, end).GetObject();
    return target.pEnd != nullptr;
}

// Stores the dialog's defaults as the kind's program-wide ones.
void storeDefaults(const Target& target, ObjectPropertiesDlg& dialog)
{
    // Choosing future files turns the values just entered into the defaults. With only a reset,
    // the defaults held in the dialog are written as they stand, apart from the values given to
    // this record.
    if (dialog.bFutureFiles) {
        dialog.nDefaultFirst = dialog.nFirst;
        dialog.nDefaultSecond = dialog.nSecond;
        dialog.bDefaultNone = dialog.bNone;
    }
    if (!dialog.bFutureFiles && !dialog.bDefaultsReset)
        return;
    switch (target.kind) {
    case ValueKind::Dynamics:
        // Stored for this mark's code alone; the defaults of other marks stay. Tempo words work
        // the same way with their word code.
        SetDynamicsVelocity(DynamicView(target.pStart).m_bMark, dialog.nDefaultSecond);
        return;
    case ValueKind::TempoWord:
        SetTempoMarkBpm(TempoWordView(target.pStart).m_bWord, dialog.nDefaultSecond);
        return;
    case ValueKind::Slur:
        // Packs the byte the way setupOf unpacks it. The mask keeps the number out of the top bit,
        // which belongs to none.
        g_VovDocBlock.SetByte(kSlurDefault,
                              static_cast<std::uint8_t>((dialog.nDefaultSecond & kSlurExtensionMask) |
                                                        (dialog.bDefaultNone ? kSlurNoneBit : 0)));
        return;
    default: {
        const DefaultPair defaults = defaultsOf(target.kind);
        writeDefault(defaults.nFirst, defaults.bWords, dialog.nDefaultFirst);
        writeDefault(defaults.nSecond, defaults.bWords, dialog.nDefaultSecond);
    }
    }
}

// Each call gets the clicked record's direction or code, so a crescendo hairpin's values go out
// marked as rising and a dynamic's velocity goes out with its own mark.
void applyToAll(CScore& score, const Target& target, const ObjectPropertiesDlg& dialog)
{
    const int first = dialog.nFirst;
    const int second = dialog.nSecond;
    switch (target.kind) {
    case ValueKind::HairpinCrescendo:
    case ValueKind::HairpinDecrescendo:
        SetAllHairpins(score, first, second, target.kind == ValueKind::HairpinCrescendo);
        break;
    case ValueKind::TextCrescendo:
    case ValueKind::TextDecrescendo:
        SetAllCrescTexts(score, first, second, target.kind == ValueKind::TextCrescendo);
        break;
    case ValueKind::Accelerando:
    case ValueKind::Decelerando:
        // This flag is true for the falling kind, matching the record's decelerando bit; the
        // hairpin and crescendo calls above pass true for the rising kind.
        SetAllAccelTexts(score, first, second, target.kind == ValueKind::Decelerando);
        break;
    case ValueKind::Ritenuto:
        SetAllRitTexts(score, first, second);
        break;
    case ValueKind::Dynamics:
        SetAllDynamics(score, second, DynamicView(target.pStart).m_bMark);
        break;
    case ValueKind::TempoWord:
        SetAllTempoTexts(score, second, TempoWordView(target.pStart).m_bWord);
        break;
    case ValueKind::Slur:
        // The last argument means the extension is on, so the dialog's none is inverted, as it is
        // for a single slur.
        SetAllSlurs(score, second, !dialog.bNone);
        break;
    }
}

// Writes to the same fields setupOf read from, so reopening the dialog shows what was stored. It
// must run inside an open edit.
void applyToRecord(CScore& score, int offset, const Target& target,
                   const ObjectPropertiesDlg& dialog)
{
    switch (target.kind) {
    case ValueKind::HairpinCrescendo:
    case ValueKind::HairpinDecrescendo:
        LineView(target.pStart).m_bPlayback = static_cast<std::uint8_t>(dialog.nFirst);
        LineView(target.pEnd).m_bPlayback = static_cast<std::uint8_t>(dialog.nSecond);
        return;
    case ValueKind::Dynamics:
        DynamicView(target.pStart).m_bVelocity = static_cast<std::uint8_t>(dialog.nSecond);
        return;
    case ValueKind::TempoWord:
        TempoWordView(target.pStart).m_nBpm = dialog.nSecond;
        return;
    case ValueKind::Slur:
        // A slur is changed through its cursor and not by writing its byte; the last argument is 0
        // for none and 1 for an active extension.
        CSlurCursor(&score, 0, offset).SetShape(dialog.nSecond & kSlurExtensionMask,
                                                dialog.bNone ? 0 : 1);
        return;
    default:
        // Text crescendos, accelerandos, decelerandos and ritenutos end up here. Their values are
        // 16-bit, wide enough for the 400 percent limit.
        ExtenderLineView(target.pStart).m_nTableValue = static_cast<std::int16_t>(dialog.nFirst);
        ExtenderPartView(target.pEnd).m_nTableValue = static_cast<std::int16_t>(dialog.nSecond);
    }
}

// Closes a Properties edit: the whole MIDI image again after an apply to
// all (scope 4), else from cursor 0's stave on (scope 1); the controllers
// follow either way.
int finish(CScore& score, bool all)
{
    if (all)
        RebuildScoreMidi(score.GetContext(), 0);
    else
        RefreshMidiFromCursor0(score);
    score.SetControllerPosition(0);
    return all ? 4 : 1;
}

// Cancel returns before anything is written, the defaults included. After OK the defaults are
// stored first, outside the undoable edit, because they belong to the program and not to the
// score.
int showValueProperties(CScore& score, int offset)
{
    Target target{};
    if (!findTarget(score, offset, target))
        return 0;
    ObjectPropertiesDlg dialog = setupOf(target);
    if (!PropertiesDialogs().RunObjectProperties(dialog))
        return 0;
    storeDefaults(target, dialog);
    const bool all = dialog.bApplyToAll;
    {
        // The edit's reach has to match the write: one stave for a single record, the whole score
        // when every record of the kind may change. The block closes the edit before finish renews
        // the MIDI.
        CUndoableEdit edit(score, all ? kScoreEdit : kStaveEdit);
        if (all)
            applyToAll(score, target, dialog);
        else
            applyToRecord(score, offset, target, dialog);
    }
    return finish(score, all);
}

int showTupletProperties(CScore& score, int offset)
{
    CTupletCursor tuplet(&score, 0, offset);
    const TupletRecord& record = TupletView(tuplet.GetObject());
    // The ratio is copied into locals, so a cancelled dialog leaves the record alone.
    int divisions = record.m_abRatio[0];
    int value = record.m_abRatio[1];
    if (!PropertiesDialogs().RunRhythmicGroups(divisions, value))
        return 0;
    {
        CUndoableEdit edit(score, kStaveEdit);
        tuplet.SetRatio(divisions, value);
    }
    finish(score, false);
    // The bracket shows the new ratio, and the clicked tuplet is not the
    // record the view would redraw: its stave is drawn again.
    return static_cast<int>(RedrawScope::Stave);
}

// The record of the tag under the page point in cursor 0's stave; -1 none.
int findUnder(CScore& score, int x, int y, std::uint32_t tag)
{
    // Stored boxes are in stave coordinates, so the page point is converted first. A tag of 0
    // accepts a record of any kind; the caller then reads its tag.
    CObjCursor found(&score, 0, -1);
    const SPoint at = found.PageToStave(x, y);
    return found.FindAt(at.x, at.y, tag);
}

} // namespace

int ShowObjectProperties(CScore& score, const LRect& rect, const ToolViewExtras& extras)
{
    const int offset = findUnder(score, rect.left, rect.top, 0);
    if (offset < 0)
        return 0;
    const std::uint32_t tag = TagValueOf(CObjCursor(&score, 0, offset).GetObject());
    // The metronome mark reuses its tool's edit in change mode, which needs the view's services;
    // without them the click does nothing.
    if (tag == ObjTag("temk"))
        return extras.pServices != nullptr
                   ? EditMetronomeMark(score, *extras.pServices, kModeChange, rect)
                   : 0;
    if (tag == ObjTag("tril"))
        return ShowTrillProperties(score, rect.left, rect.top);
    // The click lands on a chord record, but the properties belong to its stem, so the handler
    // searches the same point again for the "stem" tag.
    if (tag == ObjTag("vrte"))
        return ShowStemProperties(score, rect.left, rect.top);
    if (tag == ObjTag("arpg"))
        return ShowArpeggioProperties(score, rect.left, rect.top);
    if (tag == ObjTag("tupl"))
        return showTupletProperties(score, offset);
    // Any other tag is tried here; findTarget turns away the kinds it doesn't know and the result
    // is 0.
    return showValueProperties(score, offset);
}

int ShowTrillProperties(CScore& score, int x, int y)
{
    const int offset = findUnder(score, x, y, ObjTag("tril"));
    if (offset < 0)
        return 0;
    TrillPropDlg dialog;
    dialog.SetFromByte(LineView(CObjCursor(&score, 0, offset).GetObject()).m_bPlayback);
    if (!PropertiesDialogs().RunTrillProperties(dialog))
        return 0;
    dialog.Accept();
    // The setting is taken once, after Accept, so the clicked trill or all trills get the same
    // byte.
    const std::uint8_t setting = dialog.ToByte();
    const bool all = dialog.bApplyToAll;
    {
        CUndoableEdit edit(score, all ? kScoreEdit : kStaveEdit);
        if (all)
            SetAllTrills(score, setting);
        else
            LineView(CObjCursor(&score, 0, offset).GetObject()).m_bPlayback = setting;
    }
    return finish(score, all);
}

int ShowStemProperties(CScore& score, int x, int y)
{
    const int offset = findUnder(score, x, y, ObjTag("stem"));
    if (offset < 0)
        return 0;
    CStemPropDlgModel dialog;
    dialog.LoadFromStem(StemView(CObjCursor(&score, 0, offset).GetObject()));
    // The presence test comes first, so a stem with nothing to set returns 0 without a dialog
    // appearing.
    if (!dialog.AnyPresent() || !PropertiesDialogs().RunNoteProperties(dialog))
        return 0;
    dialog.Accept();
    const bool all = dialog.HasApplyToAll();
    {
        CUndoableEdit edit(score, all ? kScoreEdit : kStaveEdit);
        // The clicked stem is stored in both cases; apply to all then passes over every stem in
        // the score as well.
        dialog.StoreToStem(StemView(CObjCursor(&score, 0, offset).GetObject()));
        if (all)
            ForEveryStem(score, [&dialog](StemRecord& stem) { dialog.ApplyToAllStems(stem); });
    }
    return finish(score, all);
}

int ShowArpeggioProperties(CScore& score, int x, int y)
{
    const int offset = findUnder(score, x, y, ObjTag("arpg"));
    if (offset < 0)
        return 0;
    // A copy, not a reference: its staves and id are still needed below, after cursor 0 has moved
    // to other staves.
    const ArpeggioRecord clicked = ArpeggioView(CObjCursor(&score, 0, offset).GetObject());
    ArpeggioPropDlg dialog;
    dialog.SetSpreadValue(clicked.m_bDefault);
    if (!PropertiesDialogs().RunArpeggioProperties(dialog))
        return 0;
    dialog.Accept();
    const auto spread = static_cast<std::uint8_t>(dialog.GetSpreadValue());
    const bool all = dialog.bApplyToAll;
    // An arpeggio across two staves is stored as one record in each, tied by a shared id. With
    // first stave 1 and last stave 2 the edit covers the system; with 1 and 1 the stave is enough.
    const bool twoStaves = clicked.m_bFirstStave != clicked.m_bLastStave;
    // A stave edit would keep only the clicked half in the journal.
    const int kind = all ? kScoreEdit : twoStaves ? kSystemEdit : kStaveEdit;
    {
        CUndoableEdit edit(score, kind);
        if (all) {
            SetAllArpeggios(score, spread);
        } else if (!twoStaves) {
            ArpeggioView(CObjCursor(&score, 0, offset).GetObject()).m_bDefault = spread;
        } else {
            ScoreContext* context = score.GetContext();
            CursorMark saved{};
            // Cursor 0 is about to visit both staves, so its place is kept here and put back after
            // the loop.
            SaveCursor(context, 0, saved);
            for (const int stave : {clicked.m_bFirstStave, clicked.m_bLastStave}) {
                UnselectStave(context, 0);
                // A stave that can't be selected is passed over, and the other half still gets its
                // value.
                if (SelectStave(context, 0, stave) == 0)
                    continue;
                // The clicked offset means nothing in the other stave, so each one is walked from
                // its start and matched by id. Other arpeggios in the stave have different ids and
                // keep their spread.
                CObjCursor walk(&score, 0, -1);
                for (int at = walk.FindNext(ObjTag("arpg")); at >= 0; at = walk.FindNext(ObjTag("arpg")))
                    if (ArpeggioView(walk.GetObject()).m_wId == clicked.m_wId)
                        ArpeggioView(walk.GetObject()).m_bDefault = spread;
            }
            // Needed before finish, which refreshes the MIDI from whatever stave cursor 0 is on.
            RestoreCursor(context, 0, saved);
        }
    }
    return finish(score, all);
}
