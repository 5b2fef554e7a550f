#pragma once
// What the page-sign tests share: a page list of engraved pages or page
// files for the recognition driver, a progress display that shows nothing,
// and a run of the sign recognition as the program runs it into a fresh
// score.

#include "recognition/driver/recognition_host.h"
#include "recognition/signs/sign_recognizer.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "images/image_record.h"
#include "platform/progress.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"
#include "support/scripted_message_box.h"

#include "store/object_stream.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline std::filesystem::path PagePath(const std::string& name, const char* ext)
{
    return std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / (name + ext);
}

// A page list of engraved pages (by name) or page files (by full path),
// each its own entry.
// Walks the staves of score part `part`, pages `first` to `last` (all: -1),
// system by system, stave by stave: `enterStave()` before each stave, then
// `visit(record)` for each of its records in stream order.
template <typename EnterStave, typename Visit>
void ForEachPartRecord(ScoreContext* context, int part, EnterStave enterStave, Visit visit, int first = 0,
                       int last = -1)
{
    ResetCursor(context, 0);
    SelectScorePart(context, 0, part);
    const int pages = last < 0 ? GetPageCount(context, 0) : last + 1;
    for (int p = first; p < pages; ++p) {
        SelectPage(context, 0, p);
        for (int y = 0; y < GetSystemCount(context, 0); ++y) {
            SelectSystem(context, 0, y);
            for (int s = 0; s < GetStaveCount(context, 0); ++s) {
                SelectStave(context, 0, s);
                enterStave();
                for (std::uint8_t* o = FirstObject(context, 0); o != nullptr; o = NextObject(context, 0))
                    visit(o);
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
}

class CEngravedPages : public IRecognitionHost
{
public:
    explicit CEngravedPages(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            int code = 0;
            const std::string file = name.front() == '/' ? name : PagePath(name, ".tif").string();
            m_lists.push_back(ImageLoadFile(file.c_str(), &code));
            EXPECT_NE(m_lists.back(), nullptr) << name;
        }
    }
    int ApplyPageLayout(RecognitionJob& job, int index, int mode) override
    {
        if (mode == 0 && index == kFirstPage) {
            // A marker naming the score part comes first.
            job = {};
            m_next = -1;
            std::snprintf(job.m_szPath, sizeof job.m_szPath, "Part: engraved");
            return kPageListMarker;
        }
        // A slanted page comes back as it was: its second attempt does not
        // stop for slant.
        if (mode != kRotatedPage)
            ++m_next;
        if (m_next >= static_cast<int>(m_lists.size()) || m_lists[static_cast<std::size_t>(m_next)] == nullptr)
            return kPageListEnd;
        std::snprintf(job.m_szPath, sizeof job.m_szPath, "engraved.tif");
        job.m_nPageNumber = m_next + 1;
        job.m_pImage = ImageListGet(m_lists[static_cast<std::size_t>(m_next)].get(), 0);
        return kPageListImage;
    }
    void SetStaveValue(int value) override { m_staveValues.push_back(value); }

    std::vector<int> m_staveValues;

private:
    std::vector<ImageListPtr> m_lists;
    int m_next = 0;
};

class QuietProgress : public platform::IProgressWindow
{
public:
    QuietProgress() : m_pPrevious(platform::SetProgressWindow(this)) {}
    ~QuietProgress() override { platform::SetProgressWindow(m_pPrevious); }
    QuietProgress(const QuietProgress&) = delete;
    QuietProgress& operator=(const QuietProgress&) = delete;
    void Open(bool) override {}
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    void ShowBar(int, int, int) override {}
    void Pump() override {}

private:
    platform::IProgressWindow* m_pPrevious;
};

// What the recognised score part holds, counted over its pages.

struct SignRun {
    SignRun() { SelectScorePart(score.context, 0, 0); }
    SignRun(const SignRun&) = delete;
    SignRun& operator=(const SignRun&) = delete;
    RecordingMidiLink link;
    QuietProgress progress;
    ScriptedMessageBox box;
    TestScore score{ScoreShape{1, 0, 0, 0}};
};

// The score of `run` written to a VOV file in memory and read back into
// `read`, a new document.
inline ::testing::AssertionResult ReadBackThroughVov(SignRun& run, CEMFDoc& read)
{
    CScore written(run.score.header, run.score.context);
    CVovFile file;
    if (WriteVovFile(written, file, nullptr) != VovError::None)
        return ::testing::AssertionFailure() << "the score was not written";
    if (!read.CreateScore())
        return ::testing::AssertionFailure() << "no score to read into";
    CVovFile reading(file.Bytes());
    if (ReadVovFile(*read.GetScore(), reading, nullptr) != VovError::None)
        return ::testing::AssertionFailure() << "the file was not read back";
    return ::testing::AssertionSuccess();
}

// The program's sign recognition, given to the driver in its place, with a
// change to the page's staff table before it runs and what the page holds
// as it returns (the records of the last page recognised, per kind and per
// staff).
class CWatchedSigns : public ISignRecognizer
{
public:
    CWatchedSigns() = default;
    CWatchedSigns(const CWatchedSigns&) = delete;
    CWatchedSigns& operator=(const CWatchedSigns&) = delete;

    void AddBarline(int staff, const SRect& rect, int spaceRow) override { m_real.AddBarline(staff, rect, spaceRow); }
    int RecognizeSigns(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table, PageBarlines& barlines,
                       RecognitionJob& job) override
    {
        if (m_Before)
            m_Before(table);
        m_nResult = m_real.RecognizeSigns(page, context, table, barlines, job);
        if (m_After)
            m_After();
        m_nDiagrams = m_nChords = m_nClefs = m_nKeys = 0;
        m_staffChords.clear();
        if (GetCursorLevel(context, 0) >= SL_SYSTEM)
            UnselectSystem(context, 0);
        for (int y = 0; y < GetSystemCount(context, 0); ++y) {
            SelectSystem(context, 0, y);
            for (int s = 0; s < GetStaveCount(context, 0); ++s) {
                SelectStave(context, 0, s);
                int chords = 0;
                for (std::uint8_t* o = FirstObject(context, 0); o != nullptr; o = NextObject(context, 0)) {
                    m_nDiagrams += HasTag(o, "guch") ? 1 : 0;
                    chords += HasTag(o, "vrte") ? 1 : 0;
                    m_nClefs += HasTag(o, "clef") ? 1 : 0;
                    m_nKeys += HasTag(o, "kysg") ? 1 : 0;
                }
                m_nChords += chords;
                m_staffChords.push_back(chords);
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        return m_nResult;
    }

    std::function<void(PageStaffTable&)> m_Before;
    std::function<void()> m_After;
    int m_nResult = -1;
    int m_nDiagrams = 0;
    int m_nChords = 0;
    int m_nClefs = 0;
    int m_nKeys = 0;
    std::vector<int> m_staffChords; // chords of each staff of the page

private:
    CSignRecognizer m_real;
};
