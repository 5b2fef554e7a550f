#pragma once
// CChordLabelPanel: the controls that build a chord label from root, bass,
// tonality, extension and augmentation, with the label preview and the
// long tonality form. The chord symbol dialog and the chord editor's Label
// page both show it over their own chord.

#include "store/records/mark_records.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

class CChordLabelPanel : public QWidget
{
public:
    // The chord and display flags edited (not owned; both outlive the
    // panel).
    CChordLabelPanel(GuitarChord& chord, int& flags, QWidget* parent);

    // The controls show the chord and flags as they are now.
    void Fill();
    // The label preview recomposed.
    void ShowLabel();

    // After the user changed the label (true) or only its spelling (false).
    std::function<void(bool changed)> m_onLabelChanged;

    QComboBox* Root() const { return m_pRoot; }
    QComboBox* Bass() const { return m_pBass; }
    QComboBox* Tonality() const { return m_pTonality; }
    QComboBox* Extension() const { return m_pExtension; }
    QComboBox* Augmentation() const { return m_pAugmentation; }
    QLineEdit* Preview() const { return m_pPreview; }
    QCheckBox* LongForm() const { return m_pLongForm; }
    QCheckBox* RootSharp() const { return m_pRootSharp; }
    QCheckBox* RootFlat() const { return m_pRootFlat; }

private:
    // The chord's label from the controls.
    void apply();
    // Each tonality item spelled by the present form, the edit text's
    // selected.
    void respellTonalities();
    void toggleLongForm();
    void exclusive(QCheckBox* checked, QCheckBox* partner);

    GuitarChord& m_Chord;
    int& m_nFlags;
    QComboBox* m_pRoot;
    QCheckBox* m_pRootSharp;
    QCheckBox* m_pRootFlat;
    QComboBox* m_pBass;
    QCheckBox* m_pBassSharp;
    QCheckBox* m_pBassFlat;
    QComboBox* m_pTonality;
    QComboBox* m_pExtension;
    QComboBox* m_pAugmentation;
    QLineEdit* m_pPreview;
    QCheckBox* m_pLongForm;
};
