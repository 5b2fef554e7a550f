/*
 * Resolves the SANE entry points at run time into one table that the whole process shares. The
 * first SaneLibrary call opens the library and looks up each entry; later calls reuse the stored
 * outcome, so a failed load is kept too and not tried again. The presence check goes by the file
 * and leaves that table alone.
 */
#include "platform/sane_library.h"

#include "platform/shared_library.h"

namespace platform
{

const SaneEntries* SaneLibrary(std::string* error)
{
    // The initializer runs once even if several threads make the first call together; the others
    // wait until it is done.
    static const OpenedEntries<SaneEntries> opened = [] {
        // Never closed: a backend's reader thread may still run while the
        // process ends.
        static const auto* const library = new CSharedLibrary(ORVANTA_SANE_SONAME);
        OpenedEntries<SaneEntries> result;
        SaneEntries& sane = result.entries;
        CEntryLookup lookup(*library, "the SANE library (" ORVANTA_SANE_SONAME ")");
        lookup.Need("sane_init", sane.init);
        lookup.Need("sane_exit", sane.exit);
        lookup.Need("sane_get_devices", sane.getDevices);
        lookup.Need("sane_open", sane.open);
        lookup.Need("sane_close", sane.close);
        lookup.Need("sane_get_option_descriptor", sane.getOptionDescriptor);
        lookup.Need("sane_control_option", sane.controlOption);
        lookup.Need("sane_start", sane.start);
        lookup.Need("sane_get_parameters", sane.getParameters);
        lookup.Need("sane_read", sane.read);
        lookup.Need("sane_cancel", sane.cancel);
        lookup.Need("sane_strstatus", sane.strstatus);
        result.bOpen = lookup.Complete(result.strError);
        return result;
    }();
    return opened.Get(error);
}

bool SaneLibraryPresent()
{
    return SharedLibraryFilePresent(ORVANTA_SANE_SONAME, ORVANTA_SANE_FOLDER);
}

} // namespace platform
