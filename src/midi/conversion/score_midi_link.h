#pragma once
// The store's link to the hidden MIDI documents (store/midi_link.h) over the
// binding table, the bridge and the measure events of the mirror, and the
// score-to-MIDI conversion that regenerates and refreshes the MIDI from the
// notation. The program installs it at start-up.

#include "store/midi_link.h"

class CScoreMidiLink : public IMidiLink
{
public:
    std::uint16_t InsertVoiceEvent(ScoreHeader* header, ScoreContext* context,
                                   const VoiceEventRequest& request) override;
    std::int32_t EventTime(ScoreHeader* header, ScoreContext* context, int scorePart, int staffId,
                           int handle) override;
    void RebuildBarMap(ScoreHeader* header, ScoreContext* context) override;
    // The conversion's entry points (score_to_midi.h, staff_conversion.h,
    // measure_conversion.h, symbol_refresh.h).
    int RebuildMidi(ScoreContext* context, int cursor, int textId) override;
    void RefreshMidiFrom(ScoreContext* context, int cursor, int stave, int system, int page,
                         int scorePart) override;
    void RefreshMidiMeasure(ScoreContext* context, int cursor, int offset) override;
    void RefreshMidiForSymbol(ScoreContext* context, int cursor, int pair) override;
    void RefreshMidiUpTo(ScoreContext* context, int cursor, int offset, ScorePos end,
                         int endOffset) override;
    void RebuildMidiPage(ScoreContext* context, int cursor, int scorePart) override;
    void RefreshMidiPage(ScoreContext* context, int cursor, int page, int scorePart) override;
    void RefreshMidiSystem(ScoreContext* context, int cursor, int system, int page,
                           int scorePart) override;
    // The initial tempo of the bound MIDI document.
    void SetTempo(ScoreHeader* header, ScoreContext* context, int tempo) override;
    // The score's binding: made, named after its file, dropped.
    int BindScore(ScoreHeader* header, ScoreContext* context) override;
    int RenameScore(ScoreHeader* header, ScoreContext* context, const std::string& path,
                    const std::string& title) override;
    void UnbindScore(ScoreHeader* header) override;
    // Opening and saving a score through the bridge.
    void RemapPorts(ScoreHeader* header, ScoreContext* context) override;
    void SetMidiModifiedFlag(ScoreHeader* header, ScoreContext* context, bool modified) override;
    int SaveMidiFile(ScoreHeader* header, ScoreContext* context, const std::string& path,
                     int selector) override;
    // The repeat marks of a barline's measure event, and its removal (with
    // its partner for the first stave of a system, the only one that has
    // one).
    void SetVoiceEventFlags(ScoreHeader* header, ScoreContext* context,
                            const VoiceEventRequest& request, std::uint16_t handle) override;
    void DeleteVoiceEvent(ScoreHeader* header, ScoreContext* context, int scorePart, int staffId,
                          std::uint16_t handle, int stave) override;
    // The bound document is rebuilt even while sync is off: an edit that
    // switched sync off still starts from a MIDI image in step.
    int EnsureFresh(ScoreHeader* header, ScoreContext* context) override;
    // Sync off switches the binding table and the conversion off, so that a
    // bulk change of a score reaches no MIDI document until it is switched
    // on again and the caller rebuilds.
    bool EnableMidiSync(bool on) override;
    // The conversion's mode flags (playback_options.h): plain notes while
    // articulations are left out, voice repair, and the voice overflow.
    void SetMidiWithoutArticulations(bool on) override;
    // Whether any stave holds what the plain-notes mode leaves out
    // (played_articulations.h).
    bool HasPlayedArticulations(ScoreContext& context) override;
    void SetVoiceRepairMode(bool on) override;
    bool GetVoiceOverflow() override;
    void ResetVoiceOverflow() override;
};
