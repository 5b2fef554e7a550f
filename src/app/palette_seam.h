#pragma once
// The eleven palette bars of the editor state, as the main frame creates,
// shows and stores them. The editing subsystem installs its own; this default
// has no palettes.

class QMainWindow;
class QRect;

inline constexpr int kPaletteCount = 11;
// The command that shows or hides palette i is kPaletteFirstId + i.
inline constexpr int kPaletteFirstId = 16384;

class IPaletteBars
{
public:
    virtual ~IPaletteBars() = default;
    // Creates the bars in the frame and reads their stored layout.
    virtual void Create(QMainWindow& /*frame*/) {}
    // At the frame's close: with `scoreDocsOpen` first takes the bars'
    // places, then writes the layout and the Open at Startup bit.
    virtual void SaveLayout(bool /*scoreDocsOpen*/) {}
    virtual void Toggle(int /*index*/) {}
    virtual bool IsVisible(int /*index*/) { return false; }
    virtual void ShowAll(bool /*show*/) {}
    // Forgets the palette remembered by the palettes' context menu.
    virtual void ForgetRemembered() {}
    // Puts the bars back in their default places in the work area and
    // floats, shows or hides them accordingly.
    virtual void ResetPlaces(const QRect& /*workArea*/) {}
    virtual bool IsOpenAtStartup() { return false; }
    virtual void SetOpenAtStartup(bool /*on*/) {}
};
