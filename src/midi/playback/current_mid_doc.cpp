#include "midi/playback/current_mid_doc.h"

#include <algorithm>
#include <vector>

namespace
{

struct MidiDocuments {
    CMidDoc* pCurrent = nullptr;
    std::vector<CMidDoc*> aOpen;
};

MidiDocuments& midiDocuments()
{
    static MidiDocuments documents;
    return documents;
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
