#pragma once
// CMidiEditCombo: a drop-down list that can be created in place over a cell
// of a MIDI view or a dialog row and then behaves as that cell's editor:
// its list drops 12 of the cell's heights from the field (above it where
// the screen ends first), it is white, Tab moves on to the
// next control instead of reaching it, and closing it records an empty undo
// group on the document of the event it edits. CInstrumentCombo lists the
// 128 instrument names of a channel, or of a name set a score dialog chose.

#include <QComboBox>

#include <cstdint>
#include <functional>
#include <string>

class CMidDoc;
class CMidiEvent;

class CMidiEditCombo : public QComboBox
{
public:
    static constexpr int kInPlaceId = 20877;
    // The list shows this many of the cell's heights.
    static constexpr int kDropRows = 12;
    // The selection field is this much lower than the cell.
    static constexpr int kFieldInset = 6;

    explicit CMidiEditCombo(QWidget* parent = nullptr);

    // Places the combo over `rect` of `parent`, editing `event` (may be null)
    // for the current MIDI document. True when placed.
    virtual bool CreateInPlace(const QRect& rect, QWidget* parent, CMidiEvent* event, int value,
                               QObject* view, std::uint8_t byteValue);
    bool IsInPlace() const { return m_bInPlace; }
    // The height the list drops to; 0 until placed.
    int DropHeight() const { return m_nDropHeight; }
    CMidiEvent* Event() const { return m_pEvent; }
    QObject* View() const { return m_pView; }

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The edit ends: an empty undo group marks it on the event's document.
    void recordEmptyGroup();
    void focusNextSibling();

    CMidDoc* m_pDoc = nullptr;
    QObject* m_pView = nullptr;
    std::uint8_t m_bValue = 0;
    CMidiEvent* m_pEvent = nullptr;
    std::int32_t m_nValue = 10;
    int m_nDropHeight = 0;
    bool m_bInPlace = false;
};

class CInstrumentCombo : public CMidiEditCombo
{
public:
    using CMidiEditCombo::CMidiEditCombo;

    bool CreateInPlace(const QRect& rect, QWidget* parent, CMidiEvent* event, int value,
                       QObject* view, std::uint8_t byteValue) override;
    // Lists programs 0..127 by the names of the channel of `event` (or of
    // track 0 without one) in the current MIDI document; General Midi's
    // names when that track does not exist.
    void Fill(CMidiEvent* event);
    // Lists programs 0..127 by their names in instrument-name set `nameSet`
    // (0 General Midi .. 5 Custom, instrument_names.h), as a score table
    // that chose that set names them: a program the set leaves unnamed (an
    // empty custom name) reads "- n -" with its number counted from 1.
    void FillNameSet(int nameSet);

private:
    void fillNames(const std::function<std::string(int program)>& nameOf);
};
