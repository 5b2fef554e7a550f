/*
 * Owns the program's single timer library: it is built and started in a local pointer, published
 * for GetTimerLibrary once its clock thread runs, and stopped before it is freed.
 */
#include "platform/timer_dll.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <memory>
#include <string>
#include <utility>

namespace platform
{

namespace
{

std::unique_ptr<CTimerLibrary>& loadedLibrary()
{
    static std::unique_ptr<CTimerLibrary> library;
    return library;
}

} // namespace

int LoadTimerDll(bool report, TimerLibrarySetup setup)
{
    UnloadTimerDll();
    auto library = std::make_unique<CTimerLibrary>(std::move(setup));
    std::string reason;
    if (!library->InitializeDll(&reason)) {
        if (report) {
            Message message;
            message.textId = kIdsErrorLoadingFile;
            message.icon = MsgIcon::Error;
            message.args = {std::string(LoadString(kIdsTimerLibraryName))};
            message.detail = reason;
            ShowMessage(message);
        }
        return 0;
    }
    // Stored only after InitializeDll succeeds, so a library whose thread did not start is freed
    // on return and GetTimerLibrary gives null.
    loadedLibrary() = std::move(library);
    return 1;
}

void UnloadTimerDll()
{
    if (loadedLibrary() != nullptr)
        loadedLibrary()->BeforeFreeDll();
    loadedLibrary().reset();
}

CTimerLibrary* GetTimerLibrary()
{
    return loadedLibrary().get();
}

} // namespace platform
