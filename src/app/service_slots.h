#pragma once
// Every process-wide service slot of the program in one list, with what
// fills it, and beside it every service of a score view. A slot is a hook through which a lower layer reaches code above
// it (platform/service_slot.h); while nothing is installed its default
// answers, which for most slots means the feature silently does nothing.
// So the list says, for every slot, who installs it in the running program,
// or which later part of the program will: the test of the program's
// start-up walks this list and fails on a slot that runs on its default
// without being named here as pending.
//
// A new slot is added here when it is made; a pending slot moves to the
// program's side when the code that fills it lands.

#include <span>
#include <string_view>

struct CEMFViewServices;

enum class SlotFiller {
    // The program's services install it before the first document
    // (InstallProcessServices, through CProgramServices).
    Program,
    // The application object installs it as it starts (CApp::InitInstance)
    // and takes it back as it ends.
    Application,
    // Nothing installs it yet; the later subsystem named beside it will.
    // Until then its default answers.
    Pending,
    // Its default is the program's own behaviour; only tests install
    // something (doubles, failure injection).
    TestsOnly,
};

struct ServiceSlotEntry {
    // The function that installs the slot, as its callers know it.
    std::string_view name;
    bool (*isInstalled)();
    SlotFiller filler;
    // What the program installs there, or what will fill a pending slot.
    std::string_view filledBy;
};

std::span<const ServiceSlotEntry> ServiceSlots();

// Every service of a score view (view/ui/emf_view_services.h), with what the
// program's window factory (the score window, CScoreView, and its splitter)
// gives the notation view of each window it makes. A service the program
// leaves empty is named TestsOnly with the reason: the view's own default is
// the program's behaviour. The same test walks this list over a window the
// program made and fails on a service left empty without such a reason.
struct ViewServiceEntry {
    // The member of CEMFViewServices.
    std::string_view name;
    bool (*isGiven)(const CEMFViewServices& services);
    // Program or TestsOnly.
    SlotFiller filler;
    // What the program gives, or why the default is the program's.
    std::string_view filledBy;
};

std::span<const ViewServiceEntry> ViewServices();
