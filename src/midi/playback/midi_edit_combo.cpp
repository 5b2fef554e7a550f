/*
 * Turns a combo box into an editor placed over a cell, and fills one with instrument names.
 * CreateInPlace stores the edited event, the current document and the drop height; showPopup uses
 * that height to place the list, and closing the list or losing focus records an empty undo group
 * on the stored document. Without CreateInPlace the popup, Tab and undo handling stay those of a
 * plain QComboBox. CInstrumentCombo adds the 128 program names, taken from a track or from a name
 * set.
 */
#include "midi/playback/midi_edit_combo.h"

#include "midi/playback/current_mid_doc.h"
#include "midi/playback/instrument_names.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/midi_track.h"
#include "platform/text_codepage.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScreen>

namespace
{

constexpr int kComboPrograms = 128;
// A track's instrument name is shown with at most this many characters.
constexpr std::size_t kTrackNameLength = 40;
constexpr int kComboChannels = 16;
// The instrument-name set of a channel without a track: General Midi.
constexpr int kGeneralMidiSet = 0;

} // namespace

CMidiEditCombo::CMidiEditCombo(QWidget* parent) : QComboBox(parent) {}

bool CMidiEditCombo::CreateInPlace(const QRect& rect, QWidget* parent, CMidiEvent* event,
                                   int value, QObject* view, std::uint8_t byteValue)
{
    setParent(parent);
    setObjectName(QString::number(kInPlaceId));
    // Kept from this moment on, so the undo group goes to the document the edit began in even if
    // another one becomes current.
    m_pDoc = GetCurrentMidiDoc();
    m_pEvent = event;
    m_pView = view;
    m_nValue = value;
    m_bValue = byteValue;
    m_bInPlace = true;
    // The list is measured from the full cell and the field from the cell less its inset: a cell
    // 20 high gives a drop of 240 and a field of 14. A very low cell still gets a field of height
    // 1.
    m_nDropHeight = rect.height() * kDropRows;
    setGeometry(rect.x(), rect.y(), rect.width(), std::max(rect.height() - kFieldInset, 1));
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Button, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::ButtonText, Qt::black);
    setPalette(colours);
    // Needed because setParent hides a widget.
    show();
    return true;
}

void CMidiEditCombo::showPopup()
{
    // Goes first, since the base class shows the popup and gives it a place of its own, which is
    // then replaced.
    QComboBox::showPopup();
    if (!m_bInPlace || m_nDropHeight <= 0)
        return;
    // The list drops from the cell's field, below it or, where the screen
    // ends first, above it: placed as the style places it, a list made
    // shorter could open far from the cell.
    QWidget* popup = view()->window();
    // With a 14 high field at y 900 and a drop of 240, the list would cover 914..1153. On a screen
    // whose usable area ends at 1079 it moves to 660..899, just above the field.
    QRect drop(mapToGlobal(QPoint(0, height())), QSize(popup->width(), m_nDropHeight));
    if (const QScreen* shown = screen();
        shown != nullptr && drop.bottom() > shown->availableGeometry().bottom())
        drop.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
    popup->setGeometry(drop);
    // Done after the resize, so that the current item is in view at the final height.
    view()->scrollTo(view()->currentIndex());
}

void CMidiEditCombo::hidePopup()
{
    QComboBox::hidePopup();
    recordEmptyGroup();
}

void CMidiEditCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    recordEmptyGroup();
}

// Begin and end follow each other directly, so the group holds no change. Nothing is recorded for
// a combo without an event or a document.
void CMidiEditCombo::recordEmptyGroup()
{
    if (!m_bInPlace || m_pEvent == nullptr || m_pDoc == nullptr)
        return;
    BeginEditGroup(*m_pDoc, nullptr, 0);
    EndEditGroup(*m_pDoc, nullptr, 0);
}

// Tab is caught here because Qt's own event handling would use it to change focus before a key
// press handler sees it. Accepting ShortcutOverride keeps a shortcut from taking the key, and only
// the press moves the focus, so one keystroke moves it once.
bool CMidiEditCombo::event(QEvent* event)
{
    if (m_bInPlace && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                       event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (event->type() == QEvent::KeyPress)
                focusNextSibling();
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

void CMidiEditCombo::focusNextSibling()
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const qsizetype self = siblings.indexOf(this);
    // Goes round the parent's direct children once, starting after this one: with four children
    // and this at index 2, it tries 3, 0 and 1. Hidden and disabled ones are passed over, and the
    // focus stays when none fits.
    for (qsizetype step = 1; step < siblings.size(); ++step) {
        QWidget* next = siblings[(self + step) % siblings.size()];
        if (next->isVisibleTo(parent) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool CInstrumentCombo::CreateInPlace(const QRect& rect, QWidget* parent, CMidiEvent* event,
                                     int value, QObject* view, std::uint8_t byteValue)
{
    if (!CMidiEditCombo::CreateInPlace(rect, parent, event, value, view, byteValue))
        return false;
    Fill(event);
    return true;
}

void CInstrumentCombo::Fill(CMidiEvent* event)
{
    int track = 0;
    int channel = 0;
    if (event != nullptr) {
        track = event->GetTrackSlot() == CMidiSequence::kNoTrack ? 0 : event->GetTrackSlot();
        channel = event->GetChannel();
    }
    // A channel outside 0..15 cannot be looked up, so channel 0's names stand in.
    if (channel >= kComboChannels)
        channel = 0;
    CMidDoc* doc = GetCurrentMidiDoc();
    CMidiTrack* slot = doc != nullptr ? doc->GetSequence().GetTrackBySlot(track) : nullptr;
    if (slot == nullptr) {
        FillNameSet(kGeneralMidiSet);
        return;
    }
    // The name is cut while still in its single-byte code page. fillNames converts it to UTF-8
    // afterwards, so the cut cannot split a character.
    fillNames([&](int program) {
        return slot->GetProgramName(*doc, channel, program).substr(0, kTrackNameLength);
    });
}

void CInstrumentCombo::FillNameSet(int nameSet)
{
    // An unnamed program 4 is listed as "- 5 -".
    fillNames([nameSet](int program) {
        std::string name = InstrumentName(program, nameSet);
        return name.empty() ? "- " + std::to_string(program + 1) + " -" : name;
    });
}

// Adds one row for each program in order, so a row's index is its program number; skipping a
// program would break that. Clearing also drops the current choice, so a caller has to select its
// program again after a fill.
void CInstrumentCombo::fillNames(const std::function<std::string(int program)>& nameOf)
{
    setUpdatesEnabled(false);
    clear();
    for (int program = 0; program < kComboPrograms; ++program)
        addItem(QString::fromStdString(Cp1252ToUtf8(nameOf(program))));
    setUpdatesEnabled(true);
}
