#pragma once
// A view of a MIDI document, as the document reaches it: it is told of
// changes by update hints, and its frame shows the document's title.

#include <string>

struct CMidiHint;

class IMidiDocView
{
public:
    virtual ~IMidiDocView() = default;
    virtual void OnUpdate(const void* sender, int hint, const CMidiHint* object) = 0;
    virtual std::string GetFrameCaption() const = 0;
    virtual void SetFrameCaption(const std::string& caption) = 0;
};
