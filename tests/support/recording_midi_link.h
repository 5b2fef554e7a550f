#pragma once
// A MIDI link for tests: records every call and hands out handles 100, 101, ...
// Installs itself while it lives.

#include "store/midi_link.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class RecordingMidiLink : public IMidiLink
{
public:
    RecordingMidiLink();
    ~RecordingMidiLink() override;
    RecordingMidiLink(const RecordingMidiLink&) = delete;
    RecordingMidiLink& operator=(const RecordingMidiLink&) = delete;

    std::uint16_t InsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                   const VoiceEventRequest& request) override;
    void RebuildBarMap(ScoreHeader* header, ScoreContext* context) override;
    // Records (context, cursor, text id); answers m_nRebuildResult.
    int RebuildMidi(ScoreContext* context, int cursor, int textId) override;
    void RefreshMidiFrom(ScoreContext* context, int cursor, int stave, int system, int page,
                         int scorePart) override;
    void RefreshMidiMeasure(ScoreContext* context, int cursor, int offset) override;
    // The time set for the handle in m_aEventTimes, else -1.
    std::int32_t EventTime(ScoreHeader* header, ScoreContext* context, int scorePart,
                           int staffId, int handle) override;
    void SetVoiceEventFlags(ScoreHeader* header, ScoreContext* context,
                            const VoiceEventRequest& request, std::uint16_t handle) override;
    void DeleteVoiceEvent(ScoreHeader* header, ScoreContext* context, int scorePart, int staffId,
                          std::uint16_t handle, int stave) override;
    // Counts the calls; answers 1 while m_bBind is set.
    int EnsureFresh(ScoreHeader* header, ScoreContext* context) override;
    // Switches m_bSync and records each switch.
    bool EnableMidiSync(bool on) override;
    void RefreshMidiUpTo(ScoreContext* context, int cursor, int offset, ScorePos end,
                         int endOffset) override;
    // Bindings are recorded; a score counts as bound while m_bBind is set.
    int BindScore(ScoreHeader* header, ScoreContext* context) override;
    int RenameScore(ScoreHeader* header, ScoreContext* context, const std::string& path,
                    const std::string& title) override;
    void UnbindScore(ScoreHeader* header) override;
    void SetTempo(ScoreHeader* header, ScoreContext* context, int tempo) override;
    void RemapPorts(ScoreHeader* header, ScoreContext* context) override;
    void SetMidiModifiedFlag(ScoreHeader* header, ScoreContext* context, bool modified) override;
    // Records (path, selector); answers m_nSaveResult.
    int SaveMidiFile(ScoreHeader* header, ScoreContext* context, const std::string& path,
                     int selector) override;
    void SetMidiWithoutArticulations(bool on) override;
    // Answers m_bArticulations.
    bool HasPlayedArticulations(ScoreContext& /*context*/) override { return m_bArticulations; }
    // Records each switch; the overflow is m_bVoiceOverflow, which the
    // reset clears.
    void SetVoiceRepairMode(bool on) override;
    bool GetVoiceOverflow() override { return m_bVoiceOverflow; }
    void ResetVoiceOverflow() override;

    struct Call {
        ScoreHeader* header;
        ScoreContext* context;
        VoiceEventRequest request;
    };
    std::vector<Call> m_aEvents;
    int m_nBarMapRebuilds = 0;
    int m_nRebuilds = 0;
    struct Rebuild {
        ScoreContext* context;
        int cursor;
        int textId;
        bool voiceRepair; // the voice-repair mode at the rebuild
    };
    std::vector<Rebuild> m_aRebuildCalls;
    int m_nRebuildResult = 0;
    std::vector<ScorePos> m_aRefreshedFrom;
    // (cursor, offset) of each measure refresh.
    std::vector<std::pair<int, int>> m_aRefreshedMeasures;
    // Event times by handle, and the (score part, staff id) of each time asked.
    std::map<int, std::int32_t> m_aEventTimes;
    std::vector<std::pair<int, int>> m_aTimeTracks;
    // The request and handle of each flag change.
    std::vector<std::pair<VoiceEventRequest, int>> m_aFlagChanges;
    struct DeletedEvent {
        int scorePart;
        int staffId;
        int handle;
        int stave;
    };
    std::vector<DeletedEvent> m_aDeletedEvents;
    bool m_bSync = true;
    // Each EnsureFresh call, with the sync state it found.
    std::vector<bool> m_aEnsureFresh;
    std::vector<bool> m_aSyncSwitches;
    struct RefreshUpTo {
        ScorePos from;
        int offset;
        ScorePos end;
        int endOffset;
    };
    std::vector<RefreshUpTo> m_aRefreshedUpTo;
    bool m_bBind = false;
    std::vector<ScoreHeader*> m_aBound;
    std::vector<ScoreHeader*> m_aUnbound;
    // (path, title) of each renaming.
    std::vector<std::pair<std::string, std::string>> m_aRenamed;
    int m_nPortRemaps = 0;
    std::vector<int> m_aTempos;
    std::vector<bool> m_aMidiModified;
    std::vector<std::pair<std::string, int>> m_aMidiSaves;
    int m_nSaveResult = 1;
    std::vector<bool> m_aWithoutArticulations;
    bool m_bArticulations = true;
    std::vector<bool> m_aVoiceRepair;
    bool m_bVoiceRepair = false;
    bool m_bVoiceOverflow = false;
    int m_nOverflowResets = 0;

private:
    IMidiLink* m_pPrevious;
    std::uint16_t m_wNextHandle = 100;
};
