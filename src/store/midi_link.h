#pragma once
// What the store asks of the binding between a score and its hidden MIDI
// document. The score-to-MIDI conversion installs the real link; until then,
// and in tests, another implementation may stand in. With no link installed
// the store behaves as for a score without a binding.

#include "platform/service_slot.h"
#include "platform/vov_document_tables.h"
#include "store/score_tree.h"

#include <cstdint>
#include <string>

// The arguments of a voice event: a stave's begin or end, or a barline.
struct VoiceEventRequest {
    bool m_bRepeatStart = false;
    bool m_bRepeatEnd = false;
    std::uint8_t m_bSecondRepeat = 0;
    std::uint8_t m_bRepeatLow = 0;  // low nibble of the repeat byte
    std::uint8_t m_bRepeatHigh = 0; // high nibble of the repeat byte
    int m_nScorePart = 0;
    int m_nPage = 0;
    int m_nSystem = 0;
    int m_nRecordOffset = 0;
    int m_nStaffId = 0;
    std::int32_t m_nTime = 0;
    std::uint16_t m_wNextHandle = 0; // handle of the next barline-like record
    int m_nStave = 0;
};

class IMidiLink
{
public:
    virtual ~IMidiLink() = default;
    // Creates a voice event with its end partner in the track of (score part,
    // staff id) of the bound MIDI document; returns its node handle, 0 when
    // the score has no binding.
    virtual std::uint16_t InsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                           const VoiceEventRequest& request) = 0;
    // Rebuilds the MIDI document's measure table from its barline events.
    virtual void RebuildBarMap(ScoreHeader* header, ScoreContext* context) = 0;
    // Regenerates the bound MIDI document for the cursor's score part,
    // showing progress under the text `textId` (0: none; 256 "MIDI
    // creation, please wait..."); the conversion's result, 0 when nothing
    // was converted.
    virtual int RebuildMidi(ScoreContext* context, int cursor, int textId) = 0;
    // Re-converts the score into the bound MIDI document from a position on.
    virtual void RefreshMidiFrom(ScoreContext* context, int cursor, int stave, int system, int page,
                                 int scorePart) = 0;
    // Re-converts the measure of the cursor's stave that holds the record at
    // `offset` (negative: a record deleted at -offset).
    virtual void RefreshMidiMeasure(ScoreContext* context, int cursor, int offset) = 0;
    // The time of the event with the node handle in the bound MIDI document's
    // track of (score part, staff id); -1 when the link does not know it. A
    // link without the MIDI document's times knows none.
    virtual std::int32_t EventTime(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                                   int /*scorePart*/, int /*staffId*/, int /*handle*/)
    {
        return -1;
    }
    // Binds the score to a new hidden MIDI document; 1 when bound. A link
    // without MIDI documents binds nothing.
    virtual int BindScore(ScoreHeader* /*header*/, ScoreContext* /*context*/) { return 0; }
    // Names the bound MIDI document after the score's file; 1 when the
    // score is bound, else 0.
    virtual int RenameScore(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                            const std::string& /*path*/, const std::string& /*title*/)
    {
        return 0;
    }
    // Drops the score's binding and its MIDI document.
    virtual void UnbindScore(ScoreHeader* /*header*/) {}
    // Gives the bound MIDI document the score's quarter tempo.
    virtual void SetTempo(ScoreHeader* /*header*/, ScoreContext* /*context*/, int /*tempo*/) {}
    // Moves the bound MIDI document's channels off disabled output ports.
    virtual void RemapPorts(ScoreHeader* /*header*/, ScoreContext* /*context*/) {}
    // Sets the bound MIDI document's modified flag.
    virtual void SetMidiModifiedFlag(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                                     bool /*modified*/)
    {
    }
    // Writes the bound MIDI document as a Standard MIDI File of format
    // `selector` - 1; 1 when written, 0 when unbound or the writer failed
    // (the writer has said why).
    virtual int SaveMidiFile(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                             const std::string& /*path*/, int /*selector*/)
    {
        return 0;
    }
    // The converter's option to leave articulations out of the MIDI.
    virtual void SetMidiWithoutArticulations(bool /*on*/) {}
    // Whether the score holds marks that the MIDI made without
    // articulations would not play, so that leaving them out is a choice.
    // A link without the conversion cannot tell, and says so.
    virtual bool HasPlayedArticulations(ScoreContext& /*context*/) { return true; }
    // While on, converting a newly recognised score repairs the voices of
    // its stems. A link without the conversion repairs nothing.
    virtual void SetVoiceRepairMode(bool /*on*/) {}
    // Whether a conversion since the last reset had to put a stem into the
    // last voice lane it allows (the score holds more voices than it
    // plays); the reset clears it. A link without the conversion never
    // overflows.
    virtual bool GetVoiceOverflow() { return false; }
    virtual void ResetVoiceOverflow() {}
    // Re-converts what a marking covers after it was added (the pair
    // result: end offset high, start offset low) or removed (the start
    // offset negated); by default the measure of its start.
    virtual void RefreshMidiForSymbol(ScoreContext* context, int cursor, int pair)
    {
        RefreshMidiMeasure(context, cursor, pair < 0 ? pair : (pair & 0xFFFF));
    }
    // Changes the repeat flags, second repeat byte and repeat nibbles of the
    // barline event with the handle in the track of (score part, staff id);
    // the request's position fields other than score part, staff id and
    // stave are not used. A link without MIDI documents has none to change.
    virtual void SetVoiceEventFlags(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                                    const VoiceEventRequest& /*request*/,
                                    std::uint16_t /*handle*/)
    {
    }
    // Removes the barline event with the handle (and its end partner) from
    // the track of (score part, staff id).
    virtual void DeleteVoiceEvent(ScoreHeader* /*header*/, ScoreContext* /*context*/,
                                  int /*scorePart*/, int /*staffId*/, std::uint16_t /*handle*/,
                                  int /*stave*/)
    {
    }
    // Rebuilds the bound MIDI document when it has not been built since it
    // went out of step (its built flag clear), and marks it built: 1, or 0
    // when the score has no binding. A link without MIDI documents has
    // nothing to build.
    virtual int EnsureFresh(ScoreHeader* /*header*/, ScoreContext* /*context*/) { return 0; }
    // Switches the automatic MIDI refresh after record deletions on or off;
    // the previous state. A link without it is always on.
    virtual bool EnableMidiSync(bool /*on*/) { return true; }
    // Re-converts every page of a score part, one page, or one system: what
    // a batch of deletions over that scope changed. By default the score
    // part is rebuilt, and a page or system converted from there on.
    virtual void RebuildMidiPage(ScoreContext* context, int cursor, int /*scorePart*/)
    {
        RebuildMidi(context, cursor, 0);
    }
    virtual void RefreshMidiPage(ScoreContext* context, int cursor, int page, int scorePart)
    {
        RefreshMidiFrom(context, cursor, 0, 0, page, scorePart);
    }
    virtual void RefreshMidiSystem(ScoreContext* context, int cursor, int system, int page,
                                   int scorePart)
    {
        RefreshMidiFrom(context, cursor, 0, system, page, scorePart);
    }
    // Re-converts one staff from the record at `offset` of the cursor's
    // stave (negative: a record deleted at -offset) up to the record at
    // `endOffset` of the same staff in the stave at `end`, a later system or
    // page of the score part or the same stave: what a clef or signature
    // governs up to the next of its kind. By default everything from the
    // cursor's stave on.
    virtual void RefreshMidiUpTo(ScoreContext* context, int cursor, int offset, ScorePos end,
                                 int endOffset);
    // The playback amounts stored with a new marking or stem mark: the
    // program's defaults for new marks (platform/vov_document_tables.h).
    virtual std::uint8_t SpanMidiDefault(int startType) { return DefaultSpanValue(startType); }
    virtual std::uint8_t TenutoDefault() { return GetDefaultTenuto(); }
    virtual std::uint8_t StaccatoDefault() { return GetDefaultStaccato(); }
    virtual std::uint8_t FermataDefault() { return GetDefaultFermata(); }
    virtual std::uint8_t AccentDefault() { return GetDefaultAccent(); }
    // Slurs (23) and hairpins (25) take the default marking value; other
    // markings carry none.
    static std::uint8_t DefaultSpanValue(int startType)
    {
        return startType == 23 || startType == 25 ? GetDefaultMarkingValue() : 0;
    }

    // The stave of the cursor's system that shows the staff id; -1 when none.
    // The staff table answers unless the link knows better.
    virtual int FindStaffById(ScoreContext* context, int cursor, int staffId)
    {
        return FindStaffInTable(context, cursor, staffId);
    }

    // The stave index of the cursor's system whose staff id (as
    // GetCurrentStaffId reads it) is `staffId`; -1 when none.
    static int FindStaffInTable(ScoreContext* context, int cursor, int staffId);
};

// Installs the link (not owned; nullptr removes it) and returns the previous.
IMidiLink* SetMidiLink(IMidiLink* link);
IMidiLink* GetMidiLink();
platform::CServiceSlot<IMidiLink*>& MidiLinkSlot();

// Switches the installed link's automatic MIDI refresh off for as long as it
// lives and then back to what it was, so that an edit that refreshes once at
// its end (or a run nested in another paused one) cannot leave it switched
// the wrong way. Nothing without a link.
class CMidiSyncPause
{
public:
    CMidiSyncPause() : m_pLink(GetMidiLink())
    {
        if (m_pLink != nullptr)
            m_bWasOn = m_pLink->EnableMidiSync(false);
    }
    ~CMidiSyncPause()
    {
        if (m_pLink != nullptr && m_bWasOn)
            m_pLink->EnableMidiSync(true);
    }
    CMidiSyncPause(const CMidiSyncPause&) = delete;
    CMidiSyncPause& operator=(const CMidiSyncPause&) = delete;

private:
    IMidiLink* m_pLink;
    bool m_bWasOn = false;
};

// The playback amounts of the installed link, or the program's defaults
// without a link.
inline std::uint8_t GetSpanMidiDefault(int startType)
{
    IMidiLink* link = GetMidiLink();
    return link != nullptr ? link->SpanMidiDefault(startType)
                           : IMidiLink::DefaultSpanValue(startType);
}
inline std::uint8_t GetTenutoDefault()
{
    IMidiLink* link = GetMidiLink();
    return link != nullptr ? link->TenutoDefault() : GetDefaultTenuto();
}
inline std::uint8_t GetStaccatoDefault()
{
    IMidiLink* link = GetMidiLink();
    return link != nullptr ? link->StaccatoDefault() : GetDefaultStaccato();
}
inline std::uint8_t GetFermataDefault()
{
    IMidiLink* link = GetMidiLink();
    return link != nullptr ? link->FermataDefault() : GetDefaultFermata();
}
inline std::uint8_t GetAccentDefault()
{
    IMidiLink* link = GetMidiLink();
    return link != nullptr ? link->AccentDefault() : GetDefaultAccent();
}

// Time of the MIDI event with the handle in the track of (score part, staff
// id); -1 without a link, for handle 0 or -1 (no event), or when unknown.
std::int32_t MidiLinkEventTime(ScoreHeader* header, ScoreContext* context, int scorePart,
                               int staffId, int handle);
// Index of the stave of the cursor's selected system that carries the staff
// id; -1 when none (or no system is selected).
int FindStaffById(ScoreContext* context, int cursor, int staffId);

// The staff id of a staff entry shown by stave `stave` of its system: the
// part the staff shows (byte 1) when that is at most 36, else the stave
// index. The part, not the slot byte, names the staff: the slot is only its
// place in the one system (renumbered whenever staves are inserted, removed
// or reordered there), while a part keeps its number in every system, so a
// staff plays into the same voice track on every page, and each part of a
// system into its own.
int StaffIdOfEntry(const StaffEntry& entry, int stave);
// The staff id of the stave selected in the cursor (StaffIdOfEntry of its
// staff entry; the stave index without a table); -1 below level 256.
int GetCurrentStaffId(ScoreContext* context, int cursor);
