/*
 * Drives scanners through the loaded SANE entry points: it lists devices, opens one as a session,
 * sets its options and reads pages. Open starts the library, opens the handle and applies the
 * source's stored options; the session then owns both and ends them in the order cancel, close,
 * exit. Settings go by option name to a control call, numbers being fitted to the option's
 * constraint first, and page reading hands the device's bytes to an assembler. Cancel reaches a
 * running read through an atomic flag as well as SANE's own cancel.
 */
#include "platform/sane_scan_source.h"

#include "platform/sane_library.h"
#include "platform/scan_page_assembly.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <span>
#include <string_view>

namespace platform
{

namespace
{

constexpr double kMillimetresPerInch = 25.4;
// Bytes asked of the device per read.
constexpr SANE_Int kReadChunk = 64 * 1024;

// The handlers of the termination signals, put back as they were when the
// object ends. Backends that read a page on a thread of their own reset
// SIGTERM (and some SIGINT) to the default for the whole process as that
// thread starts, meant for a forked reader; left so, the end of the user's
// session would kill the program instead of closing it in order.
class CTerminationHandlersKept
{
public:
    CTerminationHandlersKept()
    {
        // With no new action given, sigaction just reports the present handler, so nothing changes
        // until the destructor.
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], nullptr, &m_aKept[i]);
    }
    ~CTerminationHandlersKept()
    {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &m_aKept[i], nullptr);
    }
    CTerminationHandlersKept(const CTerminationHandlersKept&) = delete;
    CTerminationHandlersKept& operator=(const CTerminationHandlersKept&) = delete;

private:
    // m_aKept[i] holds the handler of kSignals[i], so a signal added here needs the other array to
    // grow with it.
    static constexpr std::array<int, 2> kSignals = {SIGTERM, SIGINT};
    std::array<struct sigaction, 2> m_aKept{};
};

// The library's calls; only made while a CSaneLibrary has started it.
const SaneEntries& sane()
{
    // The pointer is not checked here: CSaneLibrary's constructor tests it before its own first
    // call through this function.
    return *SaneLibrary();
}

// The library loaded (on the first scan asked for) and started for as long
// as the object lives.
class CSaneLibrary
{
public:
    // The && keeps init from being called through a null table. After a failed load or init
    // m_bStarted is false, and the destructor then leaves out exit.
    CSaneLibrary()
        : m_bStarted(SaneLibrary() != nullptr &&
                     sane().init(nullptr, nullptr) == SANE_STATUS_GOOD)
    {
    }
    ~CSaneLibrary()
    {
        if (m_bStarted)
            sane().exit();
    }
    // A copy would call exit a second time for a single init.
    CSaneLibrary(const CSaneLibrary&) = delete;
    CSaneLibrary& operator=(const CSaneLibrary&) = delete;

    bool Started() const { return m_bStarted; }

private:
    bool m_bStarted;
};

bool containsNoCase(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char can hold for bytes
               // outside ASCII, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// A value in the device's units as SANE holds it: an integer, or 16.16 fixed
// point rounded half away from zero.
SANE_Word toWord(SANE_Value_Type type, double value)
{
    // The cast cuts toward zero, so half a unit is added away from zero first: -0.1 gives -6553.6,
    // then -6554.1, and is stored as -6554.
    if (type == SANE_TYPE_FIXED)
        return static_cast<SANE_Word>(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    return static_cast<SANE_Word>(std::lround(value));
}

double fromWord(SANE_Value_Type type, SANE_Word word)
{
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

// The limits stay raw words, so they compare with toWord's result and not with a value in the
// option's unit. A range's quant is not passed on: a value between two steps goes to the device as
// it is, and setNumber's read-back shows what became of it.
ScanConstraint constraintOf(const SANE_Option_Descriptor& option)
{
    ScanConstraint constraint;
    if (option.constraint_type == SANE_CONSTRAINT_RANGE && option.constraint.range != nullptr) {
        constraint.kind = ScanConstraint::Kind::Range;
        constraint.minimum = option.constraint.range->min;
        constraint.maximum = option.constraint.range->max;
    } else if (option.constraint_type == SANE_CONSTRAINT_WORD_LIST &&
               option.constraint.word_list != nullptr) {
        constraint.kind = ScanConstraint::Kind::List;
        // Entry 0 is the number of entries that follow.
        const SANE_Word* list = option.constraint.word_list;
        // A list of 3, 75, 150, 300 gives the values 75, 150 and 300. A negative count is taken as
        // 0, so the end never lies before the start.
        constraint.values.assign(list + 1, list + 1 + std::max<SANE_Word>(list[0], 0));
    }
    return constraint;
}

const char* unitText(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return "px";
    case SANE_UNIT_BIT:
        return "bit";
    case SANE_UNIT_MM:
        return "mm";
    case SANE_UNIT_DPI:
        return "dpi";
    case SANE_UNIT_PERCENT:
        return "%";
    case SANE_UNIT_MICROSECOND:
        return "\u00b5s";
    case SANE_UNIT_NONE:
        break;
    }
    return "";
}

// A number as its settings dialog shows and takes it back: an integer
// plainly, a fixed-point value with no more decimals than it holds.
std::string numberText(double value)
{
    char text[32];
    // This format drops trailing zeros: 300.0 becomes "300" and 2.5 stays "2.5". SetText reads
    // such text back with strtod.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// One open device. The handle is usable only while m_pLibrary keeps the library started, so the
// two live and end together here.
class CSaneSession final : public IScanSession
{
public:
    // `kept` collects the device settings set through SetDeviceSetting; it
    // belongs to the source, which outlives its sessions.
    CSaneSession(std::unique_ptr<CSaneLibrary> library, SANE_Handle handle,
                 std::vector<ScanDeviceOption>& kept)
        : m_pLibrary(std::move(library)), m_hDevice(handle), m_Kept(kept)
    {
    }
    ~CSaneSession() override
    {
        // Cancel comes first so that a scan still running ends before its handle is closed.
        // Members are destroyed after this body, so m_pLibrary calls exit once the handle is gone.
        sane().cancel(m_hDevice);
        sane().close(m_hDevice);
    }
    CSaneSession(const CSaneSession&) = delete;
    CSaneSession& operator=(const CSaneSession&) = delete;

    // Sets an option from its text, as SetDeviceSetting does, without
    // keeping it.
    bool SetText(const std::string& name, const std::string& text);
    bool SetGrey(bool grey) override;
    ScanFit SetCapability(ScanCapability capability, std::int32_t value,
                          std::int32_t* actual) override;
    ScanFit SetFrame(const ScanFrame& requested, ScanFrame* actual) override;
    bool UseFeeder(bool feeder) override;
    ScanReadResult ReadPage(ScannedPage* page) override;
    void Cancel() override;
    std::string LastError() const override { return m_strError; }
    std::vector<ScanDeviceSetting> DeviceSettings() override;
    bool SetDeviceSetting(const std::string& name, const std::string& value) override;

private:
    // Control calls take the index while the type, size and constraint come from the descriptor,
    // so a lookup returns both. The descriptor belongs to the backend and its contents can change
    // when another option is set; look it up anew for each call instead of storing it.
    struct Option {
        SANE_Int index;
        const SANE_Option_Descriptor* pDescriptor;
    };
    std::optional<Option> findOption(std::string_view name) const;
    // Sets a numeric option to `value` in the option's own unit; `actual`
    // gets the value read back.
    ScanFit setNumber(std::string_view name, double value, double* actual);
    // Sets a list option to its first entry that `wanted` accepts.
    template <class Predicate> bool setListEntry(std::string_view name, Predicate wanted);
    ScanFit setEdge(std::string_view name, double inches, double* actualInches);
    ScanReadResult failure(SANE_Status status);
    // Ends the page with `reason` as the failure.
    ScanReadResult refuse(std::string reason);
    // ReadPage without its guard against running out of memory.
    ScanReadResult readPage(ScannedPage* page);
    // The resolution the next page is scanned at; 0 when the device has none.
    int scanResolution() const;
    // The option at `index` with its present value; none when it cannot be
    // read.
    std::optional<ScanDeviceSetting> describeOption(SANE_Int index,
                                                    const SANE_Option_Descriptor& option,
                                                    const std::string& group) const;

    std::unique_ptr<CSaneLibrary> m_pLibrary;
    SANE_Handle m_hDevice;
    std::vector<ScanDeviceOption>& m_Kept;
    // Set by Cancel and cleared as a page starts; atomic so that Cancel can come from another
    // thread while readPage polls it.
    std::atomic<bool> m_bCancelled{false};
    // Written by failure and refuse. A cancelled page or an empty feeder leaves the earlier text
    // standing, so it has meaning only after a Failed result.
    std::string m_strError;
};

std::optional<CSaneSession::Option> CSaneSession::findOption(std::string_view name) const
{
    // Option 0 holds the number of options, so the search starts at 1 and ends at the first null
    // descriptor.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane().getOptionDescriptor(m_hDevice, i);
        if (option == nullptr)
            return std::nullopt;
        // An option that is inactive or read-only counts as missing. Which ones are active can
        // depend on other settings, so the same name may be found later and not now.
        if (option->name != nullptr && name == option->name && SANE_OPTION_IS_ACTIVE(option->cap) &&
            SANE_OPTION_IS_SETTABLE(option->cap))
            return Option{i, option};
    }
}

ScanFit CSaneSession::setNumber(std::string_view name, double value, double* actual)
{
    const std::optional<Option> option = findOption(name);
    if (!option)
        return ScanFit::Refused;
    const SANE_Option_Descriptor& descriptor = *option->pDescriptor;
    // The control calls below read and write one word through a pointer; an option holding an
    // array would run past it.
    if ((descriptor.type != SANE_TYPE_INT && descriptor.type != SANE_TYPE_FIXED) ||
        descriptor.size != static_cast<SANE_Int>(sizeof(SANE_Word)))
        return ScanFit::Refused;

    // The unfitted request is kept for the comparison at the end. If 1200 is asked for and the
    // device reads back 600, the result is Inexact even when the device sets no flag.
    const SANE_Word requested = toWord(descriptor.type, value);
    SANE_Word word = FitScanValue(constraintOf(descriptor), requested);
    SANE_Int info = 0;
    if (sane().controlOption(m_hDevice, option->index, SANE_ACTION_SET_VALUE, &word, &info) !=
        SANE_STATUS_GOOD)
        return ScanFit::Refused;
    // A failed read-back does not undo the setting. The set call may have rounded `word` itself,
    // so that is the best value left to report.
    SANE_Word readBack = word;
    if (sane().controlOption(m_hDevice, option->index, SANE_ACTION_GET_VALUE, &readBack, nullptr) !=
        SANE_STATUS_GOOD)
        readBack = word;
    if (actual != nullptr)
        *actual = fromWord(descriptor.type, readBack);
    return (info & SANE_INFO_INEXACT) != 0 || readBack != requested ? ScanFit::Inexact
                                                                    : ScanFit::Exact;
}

template <class Predicate> bool CSaneSession::setListEntry(std::string_view name, Predicate wanted)
{
    const std::optional<Option> option = findOption(name);
    if (!option || option->pDescriptor->type != SANE_TYPE_STRING ||
        option->pDescriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    // The first match decides: if the device refuses it, later matches are not tried.
    for (const SANE_String_Const* entry = option->pDescriptor->constraint.string_list;
         entry != nullptr && *entry != nullptr; ++entry) {
        if (!wanted(std::string_view{*entry}))
            continue;
        std::string value{*entry};
        // The call takes a writable buffer and may use as many bytes as the descriptor's size, so
        // the copy is padded with zeros. "Gray" with a size of 10 gives 10 bytes; with a size of 3
        // it gives 5, room for the text and its ending zero.
        value.resize(std::max<std::size_t>(value.size() + 1, option->pDescriptor->size), '\0');
        return sane().controlOption(m_hDevice, option->index, SANE_ACTION_SET_VALUE, value.data(),
                                   nullptr) == SANE_STATUS_GOOD;
    }
    return false;
}

bool CSaneSession::SetText(const std::string& name, const std::string& text)
{
    const std::optional<Option> option = findOption(name);
    if (!option)
        return false;
    const SANE_Option_Descriptor& descriptor = *option->pDescriptor;
    if (descriptor.type == SANE_TYPE_STRING) {
        std::string value = text;
        // The text and its ending zero must both fit: "Color" needs a size of at least 6. The text
        // is not compared with a list option's entries here; that is left to the device.
        if (value.size() + 1 > static_cast<std::size_t>(descriptor.size))
            return false;
        value.resize(static_cast<std::size_t>(descriptor.size), '\0');
        return sane().controlOption(m_hDevice, option->index, SANE_ACTION_SET_VALUE, value.data(),
                                   nullptr) == SANE_STATUS_GOOD;
    }
    if (descriptor.type == SANE_TYPE_BOOL) {
        // Only these three spellings, in lower case, turn a switch on; other text turns it off and
        // is not refused.
        SANE_Word on = text == "yes" || text == "1" || text == "true" ? SANE_TRUE : SANE_FALSE;
        return sane().controlOption(m_hDevice, option->index, SANE_ACTION_SET_VALUE, &on, nullptr) ==
               SANE_STATUS_GOOD;
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // Both tests are needed: the first refuses text with no number at its start, the second a
    // number with something after it, such as "300dpi".
    if (end == text.c_str() || *end != '\0')
        return false;
    // A rounded or limited value still counts as set. Buttons and groups also get this far, and
    // setNumber refuses them by their type.
    return setNumber(name, number, nullptr) != ScanFit::Refused;
}

bool CSaneSession::SetGrey(bool grey)
{
    const auto isGrey = [](std::string_view mode) {
        return containsNoCase(mode, "gray") || containsNoCase(mode, "grey");
    };
    if (grey) {
        // The mode is set before the depth because the depths a device offers can depend on its
        // mode.
        if (!setListEntry(SANE_NAME_SCAN_MODE, isGrey))
            return false;
        // The result is ignored since a device with a grey mode may have no depth option. A depth
        // that the page assembler cannot take is refused when the page begins.
        setNumber(SANE_NAME_BIT_DEPTH, 8, nullptr);
        return true;
    }
    const auto isLineArt = [](std::string_view mode) {
        return containsNoCase(mode, "lineart") || containsNoCase(mode, "binary") ||
               containsNoCase(mode, "black");
    };
    if (setListEntry(SANE_NAME_SCAN_MODE, isLineArt))
        return true;
    // Devices without a line-art mode may scan grey at one bit.
    if (!setListEntry(SANE_NAME_SCAN_MODE, isGrey))
        return false;
    // A depth merely close to 1 is of no use, so the value read back decides: a device that
    // settles on 8 gives false, with its mode by then left at grey.
    double depth = 0;
    return setNumber(SANE_NAME_BIT_DEPTH, 1, &depth) != ScanFit::Refused && depth == 1;
}

ScanFit CSaneSession::SetCapability(ScanCapability capability, std::int32_t value,
                                    std::int32_t* actual)
{
    std::string_view name;
    std::string_view fallback;
    double scale = 1.0;
    switch (capability) {
    case ScanCapability::Contrast:
        name = SANE_NAME_CONTRAST;
        // Values come in tenths of a percent: 250 is set as 25, and 25 read back is reported as
        // 250.
        scale = 0.1;
        break;
    case ScanCapability::Brightness:
        name = SANE_NAME_BRIGHTNESS;
        scale = 0.1;
        break;
    case ScanCapability::XResolution:
        name = SANE_NAME_SCAN_X_RESOLUTION;
        fallback = SANE_NAME_SCAN_RESOLUTION;
        break;
    case ScanCapability::YResolution:
        name = SANE_NAME_SCAN_Y_RESOLUTION;
        fallback = SANE_NAME_SCAN_RESOLUTION;
        break;
    case ScanCapability::BitDepth: {
        // Depth is not set as a bare number because it selects the scan mode too. A value above 1
        // asks for grey, reported as 8; a refusal is reported as 0.
        const bool set = SetGrey(value > 1);
        if (actual != nullptr)
            *actual = set ? (value > 1 ? 8 : 1) : 0;
        return set ? ScanFit::Exact : ScanFit::Refused;
    }
    }
    // The fallback is used when the axis has no usable option of its own. On such a device X and Y
    // share one option, so the later of two calls decides both.
    if (!fallback.empty() && !findOption(name))
        name = fallback;
    double readBack = 0;
    // `readBack` stays 0 when the option is refused, so `actual` then gets 0.
    const ScanFit fit = setNumber(name, value * scale, &readBack);
    if (actual != nullptr)
        *actual = static_cast<std::int32_t>(std::lround(readBack / scale));
    return fit;
}

ScanFit CSaneSession::setEdge(std::string_view name, double inches, double* actualInches)
{
    const std::optional<Option> option = findOption(name);
    // Only edges in millimetres can be converted here; one in pixels would also need the
    // resolution. 8.5 inches become 215.9 mm.
    if (!option || option->pDescriptor->unit != SANE_UNIT_MM)
        return ScanFit::Refused;
    double millimetres = 0;
    const ScanFit fit = setNumber(name, inches * kMillimetresPerInch, &millimetres);
    *actualInches = millimetres / kMillimetresPerInch;
    return fit;
}

ScanFit CSaneSession::SetFrame(const ScanFrame& requested, ScanFrame* actual)
{
    ScanFrame readBack = requested;
    ScanFit fit = ScanFit::Exact;
    // The edges are set one after another, so a refusal part of the way leaves the earlier ones
    // changed on the device, while `actual` is not written.
    for (const auto& [name, edge, out] :
         {std::tuple{SANE_NAME_SCAN_TL_X, requested.left, &readBack.left},
          std::tuple{SANE_NAME_SCAN_TL_Y, requested.top, &readBack.top},
          std::tuple{SANE_NAME_SCAN_BR_X, requested.right, &readBack.right},
          std::tuple{SANE_NAME_SCAN_BR_Y, requested.bottom, &readBack.bottom}}) {
        const ScanFit edgeFit = setEdge(name, edge, out);
        if (edgeFit == ScanFit::Refused)
            return ScanFit::Refused;
        // One inexact edge marks the whole frame, and a later exact edge does not clear that.
        if (edgeFit == ScanFit::Inexact)
            fit = ScanFit::Inexact;
    }
    if (actual != nullptr)
        *actual = readBack;
    return fit;
}

bool CSaneSession::UseFeeder(bool feeder)
{
    const auto isFeeder = [](std::string_view source) {
        return containsNoCase(source, "adf") || containsNoCase(source, "feeder") ||
               containsNoCase(source, "automatic");
    };
    if (feeder)
        return setListEntry(SANE_NAME_SCAN_SOURCE, isFeeder);
    // With no source to choose, there is no feeder to turn off, so the request already holds.
    if (!findOption(SANE_NAME_SCAN_SOURCE))
        return true;
    // Takes the first source whose name has none of the feeder words, whatever it is called.
    return setListEntry(SANE_NAME_SCAN_SOURCE,
                        [&](std::string_view source) { return !isFeeder(source); });
}

ScanReadResult CSaneSession::failure(SANE_Status status)
{
    // The flag is tested as well because a backend may answer an interrupted read with some other
    // status, which would otherwise be reported as a device error.
    if (status == SANE_STATUS_CANCELLED || m_bCancelled.load()) {
        sane().cancel(m_hDevice);
        return ScanReadResult::Cancelled;
    }
    // An empty feeder is the ordinary end of a stack, so no error text is set.
    if (status == SANE_STATUS_NO_DOCS)
        return ScanReadResult::NoDocuments;
    m_strError = sane().strstatus(status);
    sane().cancel(m_hDevice);
    return ScanReadResult::Failed;
}

// Used when the program, not the device, gives up on a page. The device may still be sending, so
// the scan is cancelled before the next start or option call.
ScanReadResult CSaneSession::refuse(std::string reason)
{
    m_strError = std::move(reason);
    sane().cancel(m_hDevice);
    return ScanReadResult::Failed;
}

ScanReadResult CSaneSession::readPage(ScannedPage* page)
{
    // Every way out of here has ended the backend's reading thread (the
    // whole page read, or sane_cancel), so it resets nothing afterwards.
    const CTerminationHandlersKept handlers;
    // A cancel meant for an earlier page must not end this one.
    m_bCancelled.store(false);
    *page = ScannedPage{};
    // Devices take no option calls while they scan.
    const int dpi = scanResolution();
    SANE_Status status = sane().start(m_hDevice);
    if (status != SANE_STATUS_GOOD)
        return failure(status);
    // SANE promises exact parameters only once the scan has started; before that they are an
    // estimate.
    SANE_Parameters parameters{};
    status = sane().getParameters(m_hDevice, &parameters);
    if (status != SANE_STATUS_GOOD)
        return failure(status);
    CScanPageAssembler assembler;
    if (!assembler.Begin({parameters.format == SANE_FRAME_GRAY, parameters.depth,
                          parameters.pixels_per_line, parameters.bytes_per_line, parameters.lines},
                         page))
        return refuse(assembler.Error());
    // Begin clears the page, so a resolution stored before it would be lost.
    page->dpi = dpi;

    std::vector<SANE_Byte> chunk(kReadChunk);
    for (;;) {
        // A device that keeps sending after Cancel is stopped here.
        if (m_bCancelled.load())
            return failure(SANE_STATUS_CANCELLED);
        SANE_Int length = 0;
        // A good read may bring fewer bytes than asked for, even none; the loop then simply goes
        // round again until the device reports the end.
        status = sane().read(m_hDevice, chunk.data(), kReadChunk, &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return failure(status);
        // The length comes from the backend. Clamping keeps the span inside the buffer: -1 becomes
        // 0, and more than kReadChunk becomes kReadChunk.
        if (!assembler.Append(std::span{chunk}.first(
                static_cast<std::size_t>(std::clamp<SANE_Int>(length, 0, kReadChunk)))))
            return refuse(assembler.Error());
    }
    // A cancelled scan can also end with the end-of-page status; without this test a page cut
    // short would pass as whole.
    if (m_bCancelled.load())
        return failure(SANE_STATUS_CANCELLED);
    // Works out the height from the bytes received and cuts a broken last row: 1050 bytes at 100 a
    // row give 10 rows. No cancel follows a good page, so the next ReadPage can go on with the
    // feeder's next sheet.
    if (!assembler.Finish())
        return refuse(assembler.Error());
    return ScanReadResult::Page;
}

ScanReadResult CSaneSession::ReadPage(ScannedPage* page)
{
    // The read buffer and the growing page can both run out of memory. The part already read is
    // dropped before refuse builds its text, which gives that memory back first.
    try {
        return readPage(page);
    } catch (const std::bad_alloc&) {
        *page = ScannedPage{};
        return refuse("there is not enough memory for the page");
    }
}

int CSaneSession::scanResolution() const
{
    // The same order as SetCapability uses for the Y resolution, so the page is marked with the
    // option that was set. An option that cannot be read passes the turn to the next name.
    for (const std::string_view name : {SANE_NAME_SCAN_Y_RESOLUTION, SANE_NAME_SCAN_RESOLUTION}) {
        const std::optional<Option> option = findOption(name);
        if (!option || (option->pDescriptor->type != SANE_TYPE_INT &&
                        option->pDescriptor->type != SANE_TYPE_FIXED))
            continue;
        SANE_Word word = 0;
        if (sane().controlOption(m_hDevice, option->index, SANE_ACTION_GET_VALUE, &word,
                                nullptr) == SANE_STATUS_GOOD)
            return static_cast<int>(std::lround(fromWord(option->pDescriptor->type, word)));
    }
    return 0;
}

std::vector<ScanDeviceSetting> CSaneSession::DeviceSettings()
{
    std::vector<ScanDeviceSetting> settings;
    std::string group;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane().getOptionDescriptor(m_hDevice, i);
        if (option == nullptr)
            return settings;
        if (option->type == SANE_TYPE_GROUP) {
            // A group entry has no value; its title goes to the options after it until the next
            // group.
            group = option->title != nullptr ? option->title : "";
            continue;
        }
        // Buttons act rather than hold a value; arrays of numbers have no
        // one control; hardware switches are set at the device.
        const bool single = option->type == SANE_TYPE_STRING ||
                            option->size == static_cast<SANE_Int>(sizeof(SANE_Word));
        // Inactive options are listed too, unlike in findOption; bActive tells them apart.
        if (option->type == SANE_TYPE_BUTTON || !single || option->name == nullptr ||
            *option->name == '\0' || !SANE_OPTION_IS_SETTABLE(option->cap))
            continue;
        if (const std::optional<ScanDeviceSetting> setting = describeOption(i, *option, group))
            settings.push_back(*setting);
    }
}

std::optional<ScanDeviceSetting> CSaneSession::describeOption(SANE_Int index,
                                                              const SANE_Option_Descriptor& option,
                                                              const std::string& group) const
{
    // One byte more than the option's size, so a text that fills its whole size still ends in a
    // zero.
    std::vector<char> value(static_cast<std::size_t>(std::max<SANE_Int>(option.size, 0)) + 1, '\0');
    // An inactive option is not read and keeps the zeroed buffer, so it shows as "no", "0" or an
    // empty text. An active one that fails to read is left out of the list.
    if (option.size < 1 || (SANE_OPTION_IS_ACTIVE(option.cap) &&
                            sane().controlOption(m_hDevice, index, SANE_ACTION_GET_VALUE,
                                                value.data(), nullptr) != SANE_STATUS_GOOD))
        return std::nullopt;
    ScanDeviceSetting setting;
    setting.name = option.name;
    setting.title = option.title != nullptr ? option.title : option.name;
    setting.description = option.desc != nullptr ? option.desc : "";
    setting.group = group;
    setting.unit = unitText(option.unit);
    setting.bActive = SANE_OPTION_IS_ACTIVE(option.cap);
    SANE_Word word = 0;
    // Copied because a byte buffer is not to be read as a word in place. A text option of size 1
    // has just 2 bytes here, hence the smaller of the two sizes.
    std::memcpy(&word, value.data(), std::min(sizeof word, value.size()));
    switch (option.type) {
    case SANE_TYPE_BOOL:
        setting.kind = ScanDeviceSetting::Kind::Switch;
        setting.value = word == SANE_TRUE ? "yes" : "no";
        return setting;
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
        setting.kind = ScanDeviceSetting::Kind::Number;
        setting.bDecimal = option.type == SANE_TYPE_FIXED;
        setting.value = numberText(fromWord(option.type, word));
        if (option.constraint_type == SANE_CONSTRAINT_RANGE && option.constraint.range != nullptr) {
            setting.bRange = true;
            // Limits and step go through the same conversion as the value, so a fixed-point step
            // of 32768 is given as 0.5.
            setting.minimum = fromWord(option.type, option.constraint.range->min);
            setting.maximum = fromWord(option.type, option.constraint.range->max);
            setting.step = fromWord(option.type, option.constraint.range->quant);
        } else if (option.constraint_type == SANE_CONSTRAINT_WORD_LIST &&
                   option.constraint.word_list != nullptr) {
            setting.kind = ScanDeviceSetting::Kind::Choice;
            // Entries are written by the same function as the value, so the present value matches
            // its entry letter for letter.
            for (SANE_Word entry : constraintOf(option).values)
                setting.choices.push_back(numberText(fromWord(option.type, entry)));
        }
        return setting;
    case SANE_TYPE_STRING:
        setting.value = value.data();
        if (option.constraint_type == SANE_CONSTRAINT_STRING_LIST &&
            option.constraint.string_list != nullptr) {
            setting.kind = ScanDeviceSetting::Kind::Choice;
            for (const SANE_String_Const* entry = option.constraint.string_list; *entry != nullptr;
                 ++entry)
                setting.choices.emplace_back(*entry);
        }
        return setting;
    // DeviceSettings has already passed over both kinds.
    case SANE_TYPE_BUTTON:
    case SANE_TYPE_GROUP:
        break;
    }
    return std::nullopt;
}

bool CSaneSession::SetDeviceSetting(const std::string& name, const std::string& value)
{
    if (!SetText(name, value))
        return false;
    // The old entry is removed and the new one goes to the end, so Open replays settings in the
    // order they were last made: with a=1, b=2 kept, setting a=3 leaves b=2, a=3. A refused value
    // changes nothing in the list.
    std::erase_if(m_Kept, [&](const ScanDeviceOption& kept) { return kept.first == name; });
    m_Kept.emplace_back(name, value);
    return true;
}

void CSaneSession::Cancel()
{
    // The flag is set first, so a read that returns because of the cancel already finds it set.
    m_bCancelled.store(true);
    sane().cancel(m_hDevice);
}

} // namespace

CSaneScanSource::CSaneScanSource(std::vector<ScanDeviceOption> deviceOptions)
    : m_DeviceOptions(std::move(deviceOptions))
{
}

bool CSaneScanSource::IsInstalled()
{
    return SaneLibraryPresent();
}

std::vector<ScanDeviceInfo> CSaneScanSource::ListDevices()
{
    std::vector<ScanDeviceInfo> devices;
    // Stops the library again on return, so the names are copied into strings while the device
    // list is still valid.
    CSaneLibrary library;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    if (!library.Started() || sane().getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD)
        return devices;
    for (; list != nullptr && *list != nullptr; ++list) {
        const SANE_Device& device = **list;
        std::string description = std::string{device.vendor ? device.vendor : ""} + " " +
                                  (device.model ? device.model : "");
        devices.push_back({device.name ? device.name : "", std::move(description)});
    }
    return devices;
}

ScanOpenResult CSaneScanSource::Open(const std::string& name,
                                     std::unique_ptr<IScanSession>* session)
{
    // Ends an earlier session before the library is started again; ended later, its exit would
    // stop the library under the new session. It also leaves null for each failure below.
    session->reset();
    // Until it moves into the session, an early return destroys it and so stops the library.
    auto library = std::make_unique<CSaneLibrary>();
    if (!library->Started())
        return ScanOpenResult::NotLoaded;
    std::string device = name;
    if (device.empty()) {
        const SANE_Device** list = nullptr;
        if (sane().getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr ||
            list[0] == nullptr)
            return ScanOpenResult::NoDevice;
        device = list[0]->name;
    }
    SANE_Handle handle = nullptr;
    if (sane().open(device.c_str(), &handle) != SANE_STATUS_GOOD)
        return ScanOpenResult::NotOpened;
    auto opened = std::make_unique<CSaneSession>(std::move(library), handle, m_DeviceOptions);
    // SetText is used because SetDeviceSetting would change this same list during the loop. Its
    // result is ignored: a device that lacks an option or refuses its value still opens.
    for (const auto& [option, value] : m_DeviceOptions)
        opened->SetText(option, value);
    *session = std::move(opened);
    return ScanOpenResult::Opened;
}

} // namespace platform
