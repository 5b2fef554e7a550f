/*
 * Creates the port combo box for a score dialog, provided a MIDI document can be found.
 */
#include "midi/app/port_combo.h"

#include "midi/conversion/midi_link_table.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/midi_device_combo.h"

namespace
{

constexpr int kComboHeight = 12;

} // namespace

CMidiDeviceCombo* MidiLinkCreatePortCombo(ScoreHeader* header, ScoreContext* context,
                                          QWidget& dialog)
{
    // The lookup by score runs only when no document is current, so a current one is left alone.
    if (GetCurrentMidiDoc() == nullptr && MidiLinkFind(header, context) == nullptr)
        return nullptr;
    auto* combo = new CMidiDeviceCombo(&dialog);
    combo->setGeometry(0, 0, 0, kComboHeight);
    combo->setFont(dialog.font());
    return combo;
}
