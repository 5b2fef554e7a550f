#pragma once
// CTempoDlg: "Tempo", one metronome mark's base note, its tempo (typed,
// stepped with the arrows or set with the slider in tens) and, where the
// caller allows it, whether the mark is shown; a preview draws the mark as
// the score will. It works on a detached mark of its own, which the caller
// fills before DoModal and reads after OK. Controls carry their dialog ids
// as object names.

#include "dialogs/tempo_dialog.h"
#include "store/tagged_cursors.h"

#include <QDialog>
#include <QWidget>

struct MetronomeRecord;
class QCheckBox;
class QComboBox;
class QImage;
class QLineEdit;
class QSlider;
class QSpinBox;

// The preview: the mark drawn in a colour, or the button face without one.
class CTempoMarkPreview : public QWidget
{
public:
    explicit CTempoMarkPreview(QWidget* parent = nullptr);
    // The mark to draw (null: none) and its colour; repaints.
    void SetMark(const CTempoMarkCursor* mark, const QColor& colour);
    const QColor& Colour() const { return m_Colour; }
    // The preview as it paints, `size` pixels.
    QImage Render(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CTempoMarkCursor* m_pMark = nullptr;
    QColor m_Colour;
};

class CTempoDlg : public QDialog, public ITempoDialog
{
public:
    explicit CTempoDlg(QWidget* parent = nullptr);

    CTempoMarkCursor* Record() override { return &m_Mark; }
    bool DoModal() override;
    void SetVisibility(int visibility) override { m_nVisibility = visibility; }
    int Visibility() const override { return m_nVisibility; }

    // Fills the controls from the record (a base note and tempo of 0 become
    // a quarter at 120); false without a record.
    bool OnInitDialog();
    // One value between the record (or the visibility) and its control;
    // `fromControls` reads the control.
    void ExchangeVisibility(bool fromControls);
    void ExchangeBaseNote(bool fromControls);
    void ExchangeTempo(bool fromControls);

    // The record's base note code and tempo.
    int BaseNote() const;
    int Tempo() const;

    QLineEdit& TempoEdit() const { return *m_pTempo; }
    QSpinBox& UpDown() const { return *m_pUpDown; }
    QSlider& Slider() const { return *m_pSlider; }
    QComboBox& BaseNoteCombo() const { return *m_pBaseNote; }
    QCheckBox& VisibilityBox() const { return *m_pVisible; }
    CTempoMarkPreview& Preview() const { return *m_pPreview; }

    void accept() override;

private:
    MetronomeRecord* mark() const;
    void onBaseNoteChosen();
    void onTempoEdited();
    void refreshPreview();

    CTempoMarkCursor m_Mark;
    int m_nVisibility = 1;
    bool m_bReady = false;
    // Set while the dialog moves the slider or the arrows itself.
    bool m_bSetting = false;
    QLineEdit* m_pTempo;
    QSpinBox* m_pUpDown;
    QSlider* m_pSlider;
    QComboBox* m_pBaseNote;
    QCheckBox* m_pVisible;
    CTempoMarkPreview* m_pPreview;
};
