#pragma once
// MIDI documents over a timer library on the virtual clock with recording
// outputs on ports 0..2, with console, views, save dialog and bound score
// doubles that record what reaches them, and the settings in a temporary
// file.

#include "midi/playback/bound_score.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/mid_doc_view.h"
#include "midi/playback/midi_controls.h"
#include "midi/playback/save_file_dialog.h"
#include "platform/settings_test_file.h"
#include "platform/timer_library.h"
#include "support/queued_message_target.h"
#include "support/recording_midi_output.h"
#include "support/score_fixture.h"
#include "support/scripted_message_box.h"
#include "support/virtual_timer_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ControlCall {
    std::string strWhat;
    std::vector<int> aArgs;
    bool operator==(const ControlCall&) const = default;
};

class RecordingControls : public IMidiControls
{
public:
    void Show(int which, bool show, bool visible) override
    {
        m_aCalls.push_back({"Show", {which, show, visible}});
    }
    int Notify(int state, int code, int argument) override
    {
        m_aCalls.push_back({"Notify", {state, code, argument}});
        return 0;
    }
    void RefreshKey(std::uint16_t key, int first, int last) override
    {
        m_aCalls.push_back({"RefreshKey", {key, first, last}});
    }
    void NotifyRows(int code, int first, int second, int track, int slot) override
    {
        m_aCalls.push_back({"NotifyRows", {code, first, second, track, slot}});
    }
    void ReloadDevices() override { m_aCalls.push_back({"ReloadDevices", {}}); }
    void ConvertToScore(CMidDoc& /*document*/) override
    {
        m_aCalls.push_back({"ConvertToScore", {}});
    }
    // The calls of one kind.
    std::vector<ControlCall> Of(const std::string& what) const;

    std::vector<ControlCall> m_aCalls;
};

class ScriptedSaveDialog : public ISaveFileDialog
{
public:
    std::optional<SaveFileChoice> Ask(const SaveFileRequest& request) override;
    std::deque<std::optional<SaveFileChoice>> m_aAnswers;
    std::vector<SaveFileRequest> m_aRequests;
};

class RecordingDocView : public IMidiDocView
{
public:
    void OnUpdate(const void* /*sender*/, int hint, const CMidiHint* /*object*/) override
    {
        m_aHints.push_back(hint);
    }
    std::string GetFrameCaption() const override { return m_strCaption; }
    void SetFrameCaption(const std::string& caption) override { m_strCaption = caption; }
    std::vector<int> m_aHints;
    std::string m_strCaption;
};

class FakeBoundScore : public IBoundScore
{
public:
    std::string GetTitle() const override { return m_strTitle; }
    std::string GetPathName() const override { return m_strPath; }
    void SetModifiedFlag(bool modified) override { m_bModified = modified; }
    void SetTempo(int bpm) override { m_aTempos.push_back(bpm); }
    int GetViewOptions() const override { return m_nViewOptions; }
    void RebuildMidiKeepCursor() override { ++m_nRebuilds; }
    void UpdateAllViews() override { ++m_nViewUpdates; }
    void ResetMidi() override { ++m_nMidiResets; }
    bool PostPlayCommand() override
    {
        ++m_nPlayCommands;
        return m_bHasView;
    }
    int GetMeasureNumberOffset() const override { return m_nMeasureOffset; }

    std::string m_strTitle = "Song.vov";
    std::string m_strPath = "/scores/Song.vov";
    bool m_bModified = false;
    std::vector<int> m_aTempos;
    int m_nViewOptions = 0;
    int m_nRebuilds = 0;
    int m_nViewUpdates = 0;
    int m_nPlayCommands = 0;
    int m_nMidiResets = 0;
    bool m_bHasView = false;
    int m_nMeasureOffset = 0;
};

// Binds a document to a fresh score of the store and to a score document
// double while it lives.
class TestScoreBinding
{
public:
    TestScoreBinding(CMidDoc& doc, FakeBoundScore& score, ScoreShape shape = {})
        : m_Doc(doc), m_Score(shape)
    {
        doc.Bind(m_Score.header, m_Score.context, &score);
    }
    ~TestScoreBinding() { m_Doc.Unbind(); }
    TestScoreBinding(const TestScoreBinding&) = delete;
    TestScoreBinding& operator=(const TestScoreBinding&) = delete;

    TestScore& Score() { return m_Score; }

private:
    CMidDoc& m_Doc;
    TestScore m_Score;
};

class PlaybackFixture : public ::testing::Test
{
protected:
    static constexpr int kPorts = 3;

    PlaybackFixture();

    // A document over the fixture's library and doubles.
    std::unique_ptr<CMidDoc> MakeDoc();
    // A real MIDI file of the test data.
    static std::string Fixture(const char* name);
    // What reached port `port` at once, without the outputs' reset
    // (controllers 120 and 121 of command 0x86).
    std::vector<std::uint32_t> ChannelMessages(int port = 0);

    TempSettingsFile m_Settings;
    ScriptedMessageBox m_Box;
    CVirtualTimerClock* m_pClock = nullptr;
    std::array<CRecordingMidiOutput*, kPorts> m_apOutputs{};
    std::unique_ptr<platform::CTimerLibrary> m_pLibrary;
    RecordingControls m_Controls;
    ScriptedSaveDialog m_Dialog;
    CQueuedMessageTarget m_ScoreView;
    FakeBoundScore m_Score;
};

// The channel message words the document sends, as an output receives them.
constexpr std::uint32_t ChannelWord(int status, int data1, int data2 = 0)
{
    return static_cast<std::uint32_t>(data2) << 16 | static_cast<std::uint32_t>(data1) << 8 |
           static_cast<std::uint32_t>(status);
}
