// What goes wrong while a tree is built or written: memory running out at
// every allocation in turn, a sink or a file refusing bytes at every place,
// string offsets past a 2-byte STROFFSET, and RATIONALs past two SHORTs.

#include "failing_allocator.h"
#include "niff/niff_bytes.h"
#include "niff/niff_file.h"
#include "niff/niff_form.h"
#include "niff_test_support.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <vector>

namespace
{

// Texts long enough to be kept outside a string object.
constexpr std::string_view kWideText = "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww";
constexpr std::string_view kCopyright = "cccccccccccccccccccccccccccccc";

// What the steps of the small form made, for the steps after them.
struct SmallForm {
    // Each pointer stays null until its step succeeds, and a creator that fails stores null here.
    // Later steps may therefore meet null, which the out-of-memory test relies on to try them in
    // that state.
    CNiffListChunk* pParts = nullptr;
    CNiffListChunk* pInfo = nullptr;
    CNiffListChunk* pGroups = nullptr;
    CNiffStringTable* pStrings = nullptr;
    CNiffInfoChunk* pText = nullptr;
    CNiffDataChunk* pNote = nullptr;
    CNiffDataChunk* pRest = nullptr;
};

using SmallFormStep = std::function<bool(CNiffForm&, SmallForm&)>;

// The steps of a small but complete form, one creator or one string each;
// each answers whether it did what it was asked.
std::vector<SmallFormStep> smallFormSteps()
{
    // The order matters: a step uses lists and chunks that earlier steps stored in SmallForm, and
    // creators given nullptr go to the staff added last. Moving a step ahead of its AddStaff or
    // its list creator makes it fail.
    return {
        [](CNiffForm& f, SmallForm&) { return f.NewChunkLengthTable(f.SetupList()) != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.NewNiffInfo(f.SetupList()) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return (s.pParts = f.NewPartsList()) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return f.NewPart(s.pParts) != nullptr; },
        [](CNiffForm& f, SmallForm& s) {
            return (s.pStrings = f.NewStringTable(f.SetupList())) != nullptr;
        },
        [](CNiffForm&, SmallForm& s) {
            // Unlike the creators, which take a possibly null list as an argument, this calls
            // through the pointer itself, so it must test it first. AddString answers the string's
            // offset, where 0 is a valid one and -1 means refused.
            return s.pStrings && s.pStrings->AddString("", false) >= 0;
        },
        [](CNiffForm&, SmallForm& s) {
            return s.pStrings && s.pStrings->AddString("Piano", false) >= 0;
        },
        [](CNiffForm&, SmallForm& s) {
            return s.pStrings && s.pStrings->AddString(kWideText, false) >= 0;
        },
        [](CNiffForm& f, SmallForm& s) { return (s.pInfo = f.NewInfoList()) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return (s.pText = f.NewInfoICOP(s.pInfo)) != nullptr; },
        [](CNiffForm&, SmallForm& s) { return s.pText && s.pText->SetText(kCopyright); },
        [](CNiffForm& f, SmallForm&) { return f.AddPage() != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.NewPageHeader(f.PageList(0)) != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.AddSystem() != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.NewSystemHeader(f.SystemList(0, 0)) != nullptr; },
        [](CNiffForm& f, SmallForm& s) {
            return (s.pGroups = f.NewGroupList(f.SystemList(0, 0))) != nullptr;
        },
        [](CNiffForm& f, SmallForm& s) { return f.NewStaffGrouping(s.pGroups) != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.AddStaff() != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.NewStaffHeader(nullptr) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return (s.pNote = f.NewNotehead(nullptr)) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return f.AddAbsolutePlacement(s.pNote) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return f.AddGraceNote(s.pNote) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return f.AddTupletDescription(s.pNote) != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.AddStaff() != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.NewStaffHeader(nullptr) != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.AddPage() != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.AddSystem(0) != nullptr; },
        [](CNiffForm& f, SmallForm&) { return f.AddStaff() != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return (s.pRest = f.NewRest(nullptr)) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return f.AddInvisible(s.pRest) != nullptr; },
        [](CNiffForm& f, SmallForm& s) { return f.AddNumberOfFlags(s.pRest) != nullptr; },
    };
}

// Round n lets allocation n fail, then looks at the form; the rounds end with the first one in
// which nothing failed. That way each allocation the form makes is the failing one once, without
// the test having to know how many there are.
TEST(NiffOutOfMemory, EachAllocationFailingInTurn)
{
    // Built before any failure is armed, so the allocations of the vector and its functions are
    // not among those counted.
    const std::vector<SmallFormStep> steps = smallFormSteps();
    // Until the n-th allocation is one the form no longer asks for.
    for (long n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        // Declared outside the inner block so that the form outlives the failure scope and can be
        // examined afterwards with memory available again. Its construction still happens inside
        // that scope.
        std::optional<CNiffForm> form;
        SmallForm made;
        bool failed = false;
        {
            CAllocationFailure failure(n);
            // The constructor's own allocations are part of the count. It has to record a failure
            // in the form rather than throw, since the code below goes on using *form.
            form.emplace(NiffFourCC("NIFF"));
            failed = failure.Failed();
            for (const SmallFormStep& step : steps) {
                std::string before;
                if (!failed) {
                    // Taking the snapshot allocates too. Without the pause the n-th allocation
                    // could fall in the test's own strings; the pause ends with this block, before
                    // the step runs.
                    CAllocationPause look;
                    before = Hex(BytesOf(*form));
                }
                // The remaining steps are still called after the failure, so creators are also
                // tried on a form that already has its error and on null lists.
                const bool done = step(*form, made);
                // True at most once per round, for the step in which the allocation failed. If the
                // constructor was the one to fail, failed is already set and there is no step to
                // compare.
                if (!failed && failure.Failed()) {
                    // The step that ran out answers so and leaves the tree
                    // as it was.
                    failed = true;
                    CAllocationPause look;
                    EXPECT_FALSE(done);
                    EXPECT_EQ(Hex(BytesOf(*form)), before);
                }
            }
        }
        if (!failed) {
            // Guards against a loop that ends at once because no failure ever took effect: a form
            // this size needs more than a handful of allocations.
            EXPECT_GT(n, 5);
            EXPECT_FALSE(form->HasError());
            EXPECT_EQ(BrokenSizeRule(*form), "");
            break;
        }
        // Later steps ran into null lists after the failure, yet the first error has to be the one
        // kept.
        EXPECT_EQ(form->Error(), NiffError::OutOfMemory);
        EXPECT_EQ(BrokenSizeRule(*form), "");
        std::string error;
        CNiffMemorySink sink;
        EXPECT_FALSE(form->Write(sink, &error));
        // A form with an error is refused before the sink gets its first byte, not partway
        // through.
        EXPECT_EQ(sink.Bytes(), "");
        EXPECT_NE(error, "");
    }
}

TEST(NiffOutOfMemory, ChunkWithNoStaffToGoTo)
{
    CNiffForm form(NiffFourCC("NIFF"));
    // A page without a system: the notehead has no staff, the staff no system, and page index 5
    // does not exist.
    form.AddPage();
    EXPECT_EQ(form.NewNotehead(nullptr), nullptr);
    EXPECT_EQ(form.AddStaff(), nullptr);
    EXPECT_EQ(form.AddSystem(5), nullptr);
    EXPECT_EQ(form.AddAbsolutePlacement(nullptr), nullptr);
    EXPECT_EQ(form.Error(), NiffError::NoList);
    // The 12 is the one page that was added, an empty LIST of id, length and type at four bytes
    // each. The refused calls added nothing.
    EXPECT_EQ(form.Size(), 28 + 12);
}

// The form lives in the caller's optional, so the returned pointer is valid only as long as that
// optional keeps it. EXPECT is used because ASSERT cannot return from a function with a result.
CNiffForm* buildSmallForm(std::optional<CNiffForm>& form)
{
    form.emplace(NiffFourCC("NIFF"));
    SmallForm made;
    for (const SmallFormStep& step : smallFormSteps())
        EXPECT_TRUE(step(*form, made));
    return &*form;
}

TEST(NiffSink, RefusingAtEveryByte)
{
    std::optional<CNiffForm> holder;
    const CNiffForm& form = *buildSmallForm(holder);
    const std::string file = FileOf(form);
    // Size() leaves out the outer chunk's own id and length, which are the 8 bytes added here.
    ASSERT_EQ(file.size(), std::size_t(form.Size()) + 8);
    // Runs up to and including the file's size, the one value at which the sink has room for
    // everything and Write must succeed.
    for (std::size_t n = 0; n <= file.size(); ++n) {
        CFailingSink sink(n);
        std::string error;
        const bool written = form.Write(sink, &error);
        EXPECT_EQ(written, n == file.size()) << n;
        // What the sink did take must be the exact beginning of the file, with nothing skipped or
        // reordered.
        EXPECT_EQ(sink.Bytes(), file.substr(0, n));
        if (!written) {
            EXPECT_EQ(error, "the disk is full");
            // Once refused, the sink is asked nothing more.
            EXPECT_EQ(sink.Calls(), 1);
        }
    }
}

// An unreadable or missing file gives an empty string, which differs from both contents compared
// below.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The largest file this process may write, for the length of a scope.
class CFileSizeLimit
{
public:
    // The limit applies to the whole process and to each regular file it writes, not only to the
    // file under test, so the scope should hold just the calls being tested.
    explicit CFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process when a write passes the limit. With the signal
        // ignored the write fails with an error instead, which is what the code under test has to
        // handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the old values leaves the hard limit alone. Only the soft one is lowered,
        // so the destructor can raise it again without special rights.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // The old handler comes back only after the limit is lifted, so no write meets the small
        // limit with the default action in force.
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

TEST(NiffFile, WrittenWholeOrNotAtAll)
{
    std::optional<CNiffForm> holder;
    const CNiffForm& form = *buildSmallForm(holder);
    const std::string file = FileOf(form);
    CTempFolder folder;

    const std::string fresh = folder.Path("fresh.nif");
    std::string error;
    ASSERT_TRUE(SaveNiffFile(form, fresh, &error)) << error;
    EXPECT_EQ(readFile(fresh), file);
    const ToolRun check = RunNiffTool({"check", fresh});
    EXPECT_EQ(check.nExit, 0) << check.strOutput;

    const std::string old = folder.Path("old.nif");
    const std::string absent = folder.Path("absent.nif");
    std::ofstream(old) << "the old file";
    // From refusing the first byte to refusing only the last one. Each limit is below the file's
    // size, so no save can succeed.
    for (const rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(12), rlim_t(file.size() - 1)}) {
        SCOPED_TRACE(limit);
        // Results are kept here and checked after the scope, because messages from a failed
        // expectation may themselves go to a file under the limit.
        bool savedOld, savedAbsent;
        std::string oldError, absentError;
        {
            CFileSizeLimit small(limit);
            savedOld = SaveNiffFile(form, old, &oldError);
            savedAbsent = SaveNiffFile(form, absent, &absentError);
        }
        EXPECT_FALSE(savedOld);
        EXPECT_FALSE(savedAbsent);
        EXPECT_NE(oldError, "");
        EXPECT_EQ(readFile(old), "the old file");
        EXPECT_FALSE(std::filesystem::exists(absent));
    }
    // Only the two files: no temporary one is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
        ++files;
    // These are fresh.nif and old.nif; absent.nif was never completed.
    EXPECT_EQ(files, 2);
}

TEST(NiffFile, FormWithItsErrorFlagSetIsNotWritten)
{
    CNiffForm form(NiffFourCC("NIFF"));
    // The form has no page yet, so there is no staff to take the notehead and the error is set.
    form.NewNotehead(nullptr);
    ASSERT_TRUE(form.HasError());
    CTempFolder folder;
    const std::string path = folder.Path("flagged.nif");
    std::string error;
    EXPECT_FALSE(SaveNiffFile(form, path, &error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

struct OffsetLimitCase {
    const char* name;
    // The extra byte is the zero that ends the first string.
    std::size_t firstLength; // the next string starts at firstLength + 1
    bool longOffsets;
    std::int32_t offset; // of the next string, -1 when refused
};

TEST(NiffStringOffsets, ShortOffsetsStopAt32767)
{
    // A signed SHORT ends at 32767. A first string of 32766 characters puts the next at 32767,
    // which fits; one more character puts it at 32768, which only a long offset can hold.
    const OffsetLimitCase cases[] = {
        {"the last offset a SHORT holds", 32766, false, 32767},
        {"one past it wraps into another string", 32767, false, -1},
        {"far past it", 40000, false, -1},
        {"long offsets go on", 32767, true, 32768},
    };
    for (const OffsetLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNiffForm form(NiffFourCC("NIFF"));
        CNiffStringTable* strings = form.NewStringTable(form.SetupList());
        ASSERT_EQ(strings->AddString(std::string(c.firstLength, 'a'), c.longOffsets), 0);
        // Taken after the first string, so that a refused second one can be shown to leave both
        // sizes untouched.
        const std::int32_t size = strings->Size();
        const std::int32_t formSize = form.Size();
        EXPECT_EQ(strings->AddString("B", c.longOffsets), c.offset);
        EXPECT_EQ(form.Error(), c.offset < 0 ? NiffError::TextOffsetPast2Bytes : NiffError::None);
        if (c.offset < 0) {
            EXPECT_EQ(strings->Size(), size);
            EXPECT_EQ(form.Size(), formSize);
            // The refused text must not stay in the lookup either, or a later search would hand
            // out an offset with no string behind it.
            EXPECT_EQ(strings->FindString("B"), -1);
        }
        // A string stored before is found at its offset all the same.
        EXPECT_EQ(strings->AddString(std::string(c.firstLength, 'a'), c.longOffsets), 0);
        EXPECT_EQ(BrokenSizeRule(form), "");
    }
}

struct RationalFieldCase {
    std::uint32_t num, den;
    const char* hex; // the RATIONAL stored, empty when refused
};

TEST(NiffRationalFields, TermsPastAShortAreReducedOrRefused)
{
    // Terms that fit are stored as given, so 32767/32767 is not reduced to 1/1. Otherwise the
    // common divisor is taken out: 40000/80000 becomes 1/2 and 0/40000 becomes 0/1. 32768/3 and
    // 65537/65536 have no common divisor and are refused.
    const RationalFieldCase cases[] = {
        {3, 8, "00030008"},
        {32767, 32767, "7fff7fff"},
        {40000, 80000, "00010002"},
        {0, 40000, "00000001"},
        {32768, 3, ""},
        {65537, 65536, ""},
    };
    using Setter = std::function<bool(CNiffForm&, std::uint32_t, std::uint32_t)>;
    struct Field {
        const char* name;
        Setter set;
        // Counted from the start of the chunk, whose id and length take the first 8 bytes. For the
        // tuplet's second ratio the extra 4 are the first ratio, two SHORTs.
        std::size_t at; // where the RATIONAL stands in the chunk's bytes
    };
    const Field fields[] = {
        {"note duration",
         [](CNiffForm& f, std::uint32_t n, std::uint32_t d) {
             // The setters call through the creator's result without a null test, so the form must
             // already have a current staff.
             return f.NewNotehead(nullptr)->SetDuration(n, d);
         },
         8 + 2},
        {"time-slice start",
         [](CNiffForm& f, std::uint32_t n, std::uint32_t d) {
             return f.NewTimeSlice(nullptr)->SetStartTime(n, d);
         },
         8 + 1},
        {"tempo beat unit",
         [](CNiffForm& f, std::uint32_t n, std::uint32_t d) {
             return f.NewTempoMarkingLong(nullptr)->SetBeatUnit(n, d);
         },
         8 + 4},
        {"grace note tag",
         [](CNiffForm& f, std::uint32_t n, std::uint32_t d) {
             return f.AddGraceNote(f.NewStem(nullptr))->SetRational(n, d);
         },
         8 + 2},
        {"tuplet tag's second ratio",
         [](CNiffForm& f, std::uint32_t n, std::uint32_t d) {
             return f.AddTupletDescription(f.NewTuplet(nullptr))->SetTuplet(1, 1, n, d, 0, 0);
         },
         8 + 2 + 4},
    };
    for (const Field& field : fields) {
        for (const RationalFieldCase& c : cases) {
            SCOPED_TRACE(testing::Message() << field.name << " " << c.num << "/" << c.den);
            // A fresh form for each pair, since an error stays in the form and would spoil the
            // cases after it.
            CNiffForm form(NiffFourCC("NIFF"));
            form.AddPage();
            form.AddSystem();
            CNiffListChunk* staff = form.AddStaff();
            const bool stored = field.set(form, c.num, c.den);
            const std::string expected = c.hex;
            EXPECT_EQ(stored, !expected.empty());
            EXPECT_EQ(form.Error(), expected.empty() ? NiffError::ValueTooLarge : NiffError::None);
            // The staff was empty before the setter ran, so its first member is the chunk the
            // setter made.
            const std::string bytes = BytesOf(*staff->FirstMember());
            // A refused value leaves the field's four zero bytes as the creator made them, never
            // one half of the ratio.
            EXPECT_EQ(Hex(bytes.substr(field.at, 4)), expected.empty() ? "00000000" : expected);
        }
    }
}

} // namespace
