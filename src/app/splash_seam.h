#pragma once
// The splash window and the About box (their own subsystem part), as start-up
// and the Help menu use them. This default shows nothing.

class ISplashAndAbout
{
public:
    virtual ~ISplashAndAbout() = default;
    // The modeless splash window of start-up; it closes itself after 3000 ms.
    virtual void ShowSplash() {}
    virtual void CloseSplash() {}
    // The About box, modal; in splash mode it closes itself after 15000 ms.
    virtual void ShowAboutBox(bool /*splashMode*/) {}
    // The session ends: an About box that stands closes as cancelled, so
    // that a start greeted by it is not held up.
    virtual void CloseAboutBox() {}
    // Whether there is an About box to show: Help > About is offered only
    // then.
    virtual bool HasAboutBox() const { return false; }
    // Help on help: the About Help dialog, modal.
    virtual void ShowAboutHelp() {}
};
