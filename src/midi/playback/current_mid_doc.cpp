#include "midi/playback/current_mid_doc.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{

struct MidiDocuments {
    CMidDoc* pCurrent = nullptr;
    std::vector<CMidDoc*> aOpen;
};

MidiDocuments& midiDocuments()
{
    // Never destroyed: documents owned by other statics (the MIDI link's
    // bindings) unregister in their destructors, which may run after this
    // one's at a process exit that skips the program's own clean-up (Qt
    // ends the process when the display goes away).
    alignas(MidiDocuments) static unsigned char storage[sizeof(MidiDocuments)];
    static MidiDocuments* documents = ::new (storage) MidiDocuments;
    return *documents;
}

} // namespace

CMidDoc* GetCurrentMidiDoc()
{
    return midiDocuments().pCurrent;
}

int CountMidiDocuments()
{
    return static_cast<int>(midiDocuments().aOpen.size());
}

void SetCurrentMidiDoc(CMidDoc* document)
{
    midiDocuments().pCurrent = document;
}

void RegisterMidiDoc(CMidDoc* document)
{
    midiDocuments().aOpen.push_back(document);
}

void UnregisterMidiDoc(CMidDoc* document)
{
    MidiDocuments& documents = midiDocuments();
    std::erase(documents.aOpen, document);
    if (documents.pCurrent == document)
        documents.pCurrent = nullptr;
}
