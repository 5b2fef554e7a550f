#include "platform/sane_scan_source.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <string_view>

namespace platform
{

namespace
{

constexpr double kMillimetresPerInch = 25.4;
// Bytes asked of the device per read.
constexpr SANE_Int kReadChunk = 64 * 1024;

// The library started for as long as the object lives.
class CSaneLibrary
{
public:
    CSaneLibrary() : m_bStarted(sane_init(nullptr, nullptr) == SANE_STATUS_GOOD) {}
    ~CSaneLibrary()
    {
        if (m_bStarted)
            sane_exit();
    }
    CSaneLibrary(const CSaneLibrary&) = delete;
    CSaneLibrary& operator=(const CSaneLibrary&) = delete;

    bool Started() const { return m_bStarted; }

private:
    bool m_bStarted;
};

bool containsNoCase(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// A value in the device's units as SANE holds it: an integer, or 16.16 fixed
// point rounded half away from zero.
SANE_Word toWord(SANE_Value_Type type, double value)
{
    if (type == SANE_TYPE_FIXED)
        return static_cast<SANE_Word>(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    return static_cast<SANE_Word>(std::lround(value));
}

double fromWord(SANE_Value_Type type, SANE_Word word)
{
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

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
        constraint.values.assign(list + 1, list + 1 + std::max<SANE_Word>(list[0], 0));
    }
    return constraint;
}

class CSaneSession final : public IScanSession
{
public:
    CSaneSession(std::unique_ptr<CSaneLibrary> library, SANE_Handle handle)
        : m_pLibrary(std::move(library)), m_hDevice(handle)
    {
    }
    ~CSaneSession() override
    {
        sane_cancel(m_hDevice);
        sane_close(m_hDevice);
    }
    CSaneSession(const CSaneSession&) = delete;
    CSaneSession& operator=(const CSaneSession&) = delete;

    bool SetText(const std::string& name, const std::string& text);
    bool SetGrey(bool grey) override;
    ScanFit SetCapability(ScanCapability capability, std::int32_t value,
                          std::int32_t* actual) override;
    ScanFit SetFrame(const ScanFrame& requested, ScanFrame* actual) override;
    bool UseFeeder(bool feeder) override;
    ScanReadResult ReadPage(ScannedPage* page) override;
    void Cancel() override;
    std::string LastError() const override { return m_strError; }

private:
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

    std::unique_ptr<CSaneLibrary> m_pLibrary;
    SANE_Handle m_hDevice;
    std::atomic<bool> m_bCancelled{false};
    std::string m_strError;
};

std::optional<CSaneSession::Option> CSaneSession::findOption(std::string_view name) const
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(m_hDevice, i);
        if (option == nullptr)
            return std::nullopt;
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
    if ((descriptor.type != SANE_TYPE_INT && descriptor.type != SANE_TYPE_FIXED) ||
        descriptor.size != static_cast<SANE_Int>(sizeof(SANE_Word)))
        return ScanFit::Refused;

    const SANE_Word requested = toWord(descriptor.type, value);
    SANE_Word word = FitScanValue(constraintOf(descriptor), requested);
    SANE_Int info = 0;
    if (sane_control_option(m_hDevice, option->index, SANE_ACTION_SET_VALUE, &word, &info) !=
        SANE_STATUS_GOOD)
        return ScanFit::Refused;
    SANE_Word readBack = word;
    if (sane_control_option(m_hDevice, option->index, SANE_ACTION_GET_VALUE, &readBack, nullptr) !=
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
    for (const SANE_String_Const* entry = option->pDescriptor->constraint.string_list;
         entry != nullptr && *entry != nullptr; ++entry) {
        if (!wanted(std::string_view{*entry}))
            continue;
        std::string value{*entry};
        value.resize(std::max<std::size_t>(value.size() + 1, option->pDescriptor->size), '\0');
        return sane_control_option(m_hDevice, option->index, SANE_ACTION_SET_VALUE, value.data(),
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
        if (value.size() + 1 > static_cast<std::size_t>(descriptor.size))
            return false;
        value.resize(static_cast<std::size_t>(descriptor.size), '\0');
        return sane_control_option(m_hDevice, option->index, SANE_ACTION_SET_VALUE, value.data(),
                                   nullptr) == SANE_STATUS_GOOD;
    }
    if (descriptor.type == SANE_TYPE_BOOL) {
        SANE_Word on = text == "yes" || text == "1" || text == "true" ? SANE_TRUE : SANE_FALSE;
        return sane_control_option(m_hDevice, option->index, SANE_ACTION_SET_VALUE, &on, nullptr) ==
               SANE_STATUS_GOOD;
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0')
        return false;
    return setNumber(name, number, nullptr) != ScanFit::Refused;
}

bool CSaneSession::SetGrey(bool grey)
{
    const auto isGrey = [](std::string_view mode) {
        return containsNoCase(mode, "gray") || containsNoCase(mode, "grey");
    };
    if (grey) {
        if (!setListEntry(SANE_NAME_SCAN_MODE, isGrey))
            return false;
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
        const bool set = SetGrey(value > 1);
        if (actual != nullptr)
            *actual = set ? (value > 1 ? 8 : 1) : 0;
        return set ? ScanFit::Exact : ScanFit::Refused;
    }
    }
    if (!fallback.empty() && !findOption(name))
        name = fallback;
    double readBack = 0;
    const ScanFit fit = setNumber(name, value * scale, &readBack);
    if (actual != nullptr)
        *actual = static_cast<std::int32_t>(std::lround(readBack / scale));
    return fit;
}

ScanFit CSaneSession::setEdge(std::string_view name, double inches, double* actualInches)
{
    const std::optional<Option> option = findOption(name);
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
    for (const auto& [name, edge, out] :
         {std::tuple{SANE_NAME_SCAN_TL_X, requested.left, &readBack.left},
          std::tuple{SANE_NAME_SCAN_TL_Y, requested.top, &readBack.top},
          std::tuple{SANE_NAME_SCAN_BR_X, requested.right, &readBack.right},
          std::tuple{SANE_NAME_SCAN_BR_Y, requested.bottom, &readBack.bottom}}) {
        const ScanFit edgeFit = setEdge(name, edge, out);
        if (edgeFit == ScanFit::Refused)
            return ScanFit::Refused;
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
    if (!findOption(SANE_NAME_SCAN_SOURCE))
        return true;
    return setListEntry(SANE_NAME_SCAN_SOURCE,
                        [&](std::string_view source) { return !isFeeder(source); });
}

ScanReadResult CSaneSession::failure(SANE_Status status)
{
    if (status == SANE_STATUS_CANCELLED || m_bCancelled.load()) {
        sane_cancel(m_hDevice);
        return ScanReadResult::Cancelled;
    }
    if (status == SANE_STATUS_NO_DOCS)
        return ScanReadResult::NoDocuments;
    m_strError = sane_strstatus(status);
    sane_cancel(m_hDevice);
    return ScanReadResult::Failed;
}

ScanReadResult CSaneSession::ReadPage(ScannedPage* page)
{
    m_bCancelled.store(false);
    *page = ScannedPage{};
    SANE_Status status = sane_start(m_hDevice);
    if (status != SANE_STATUS_GOOD)
        return failure(status);
    SANE_Parameters parameters{};
    status = sane_get_parameters(m_hDevice, &parameters);
    if (status != SANE_STATUS_GOOD)
        return failure(status);
    if (parameters.format != SANE_FRAME_GRAY || (parameters.depth != 1 && parameters.depth != 8) ||
        parameters.pixels_per_line < 1 || parameters.bytes_per_line < 1) {
        m_strError = "the device sends neither grey nor black-and-white pages in one pass";
        sane_cancel(m_hDevice);
        return ScanReadResult::Failed;
    }
    page->width = parameters.pixels_per_line;
    page->depth = parameters.depth;
    page->bytesPerLine = static_cast<std::size_t>(parameters.bytes_per_line);
    // A hand scanner does not know its height (-1) until the page ends.
    if (parameters.lines > 0)
        page->pixels.reserve(page->bytesPerLine * static_cast<std::size_t>(parameters.lines));

    std::vector<SANE_Byte> chunk(kReadChunk);
    for (;;) {
        SANE_Int length = 0;
        status = sane_read(m_hDevice, chunk.data(), kReadChunk, &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return failure(status);
        page->pixels.insert(page->pixels.end(), chunk.begin(), chunk.begin() + length);
    }
    if (m_bCancelled.load())
        return failure(SANE_STATUS_CANCELLED);
    page->height = static_cast<int>(page->pixels.size() / page->bytesPerLine);
    page->pixels.resize(page->bytesPerLine * static_cast<std::size_t>(page->height));
    if (page->height < 1) {
        m_strError = "the device sent an empty page";
        return ScanReadResult::Failed;
    }
    return ScanReadResult::Page;
}

void CSaneSession::Cancel()
{
    m_bCancelled.store(true);
    sane_cancel(m_hDevice);
}

} // namespace

CSaneScanSource::CSaneScanSource(std::vector<ScanDeviceOption> deviceOptions)
    : m_DeviceOptions(std::move(deviceOptions))
{
}

bool CSaneScanSource::IsInstalled()
{
    return CSaneLibrary{}.Started();
}

std::vector<ScanDeviceInfo> CSaneScanSource::ListDevices()
{
    std::vector<ScanDeviceInfo> devices;
    CSaneLibrary library;
    const SANE_Device** list = nullptr;
    if (!library.Started() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD)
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
    session->reset();
    auto library = std::make_unique<CSaneLibrary>();
    if (!library->Started())
        return ScanOpenResult::NotLoaded;
    std::string device = name;
    if (device.empty()) {
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr ||
            list[0] == nullptr)
            return ScanOpenResult::NoDevice;
        device = list[0]->name;
    }
    SANE_Handle handle = nullptr;
    if (sane_open(device.c_str(), &handle) != SANE_STATUS_GOOD)
        return ScanOpenResult::NotOpened;
    auto opened = std::make_unique<CSaneSession>(std::move(library), handle);
    for (const auto& [option, value] : m_DeviceOptions)
        opened->SetText(option, value);
    *session = std::move(opened);
    return ScanOpenResult::Opened;
}

} // namespace platform
