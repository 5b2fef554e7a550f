#pragma once
// Dialog 20614 "INSTRUMENT SETTINGS": the instrument definitions (banks) of
// the output ports. For the port chosen (or every port listed) and the bank
// chosen (or every bank), which name set names the programs, which names
// the drum keys, and which channels play drums. It works on a copy of the
// output device table and gives it back; it also saves, loads and edits
// the custom instrument names.

#include "midi/playback/mid_doc.h"

#include <QDialog>

#include <array>
#include <functional>

class CMidiDeviceCombo;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class CInstrumentSettingsDlg : public QDialog
{
public:
    static constexpr int kDialogId = 20614;
    // The highest bank; the channel settings keep the bank in 16 bits.
    static constexpr int kMaxBank = 16383;

    CInstrumentSettingsDlg(const InstrumentSettingsStart& start, QWidget* parent);

    // The working copy of the table; the caller's after OK.
    const MidiOutputTable& Table() const { return m_Table; }

    // Asks for a ".CIF" file (save or open) starting at `path`; empty when
    // cancelled. A file dialog unless replaced (tests).
    std::function<QString(bool save, const QString& path)> m_fnChooseFile;

    // The controls, for tests.
    CMidiDeviceCombo* PortCombo() const { return m_pPort; }
    QLineEdit* BankEdit() const { return m_pBankEdit; }
    QScrollBar* BankScroll() const { return m_pBankScroll; }
    QCheckBox* AllBanks() const { return m_pAllBanks; }
    QComboBox* InstrumentCombo() const { return m_pInstrumentSet; }
    QComboBox* DrumCombo() const { return m_pDrumSet; }
    QRadioButton* InstrumentRadio(int channel) const;
    QRadioButton* DrumRadio(int channel) const;
    QPushButton* SaveButton() const { return m_pSave; }
    QPushButton* LoadButton() const { return m_pLoad; }
    QPushButton* EditButton() const { return m_pEdit; }
    int Port() const { return m_nPort; }
    int Bank() const { return m_nBank; }

    void accept() override;

private:
    void loadDefinition();
    void setBankControls();
    void onPortChanged();
    void onBankScrolled(int value);
    void onAllClicked(bool checked);
    void onBankEdited(const QString& text);
    void commitBankEdit();
    void onSave();
    void onLoad();
    void onEdit();
    void storeInto(int port, const MidiInstrumentDefinition& definition);
    bool eventFilter(QObject* watched, QEvent* event) override;

    MidiOutputTable m_Table;
    int m_nPort = -1;
    int m_nBank = -1;
    int m_nInitialPort = 0;
    MidiInstrumentDefinition m_Edited;
    QString m_strBankText;
    bool m_bSettingBank = false;

    CMidiDeviceCombo* m_pPort;
    QLabel* m_pBankLabel;
    QLineEdit* m_pBankEdit;
    QScrollBar* m_pBankScroll;
    QCheckBox* m_pAllBanks;
    QComboBox* m_pInstrumentSet;
    QComboBox* m_pDrumSet;
    std::array<QRadioButton*, 16> m_apInstrument{};
    std::array<QRadioButton*, 16> m_apDrum{};
    QPushButton* m_pSave;
    QPushButton* m_pLoad;
    QPushButton* m_pEdit;
};

// The channel that stands for every port and bank.
inline constexpr int kEveryChannel = 255;

// Runs the dialog for `track`'s `channel` of the document (track 127 or
// channel 255: every port and bank); OK gives the document the table.
void RunInstrumentSettingsDialog(CMidDoc& document, int track, int channel, QWidget* parent);
