#pragma once
// The two dialogs that start a recognition run: "Begin Recognition" (11007),
// which fills the run's page list from image files, and "Recognition
// Options" (20783), shown for a scan that goes straight to recognition. Both
// edit the recognition options through the same controls; both store the
// options however they close, with the voice mode set to 0.

#include "images/page_list_rows.h"
#include "images/recognition_options.h"

#include <QDialog>
#include <QWidget>

class CThumbnailCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;

// The option controls of both dialogs (ids as object names): the check
// boxes 1041 "&Text", 1043 "Tri&plets", 1044 "&Endings", 1046 "&Hymnal
// Fonts", 1048 "Pedals", 1049 "Bowings", 1050 "Implied", 1051 "Lyrics Under
// Last Staff of Systems", 1053 "Heavy &beams", and the lists 1138 "Join
// Offset Voices", 1139 "Part Linking", 1140 "Fretboard Strings" and 1141
// (text language).
class CRecognitionOptionControls : public QWidget
{
public:
    explicit CRecognitionOptionControls(QWidget* parent);

    QCheckBox* m_pText;
    QCheckBox* m_pTriplets;
    QCheckBox* m_pEndings;
    QCheckBox* m_pHymnal;
    QCheckBox* m_pPedals;
    QCheckBox* m_pBowings;
    QCheckBox* m_pImplied;
    QCheckBox* m_pLyricsLast;
    QCheckBox* m_pHeavyBeams;
    QComboBox* m_pJoinVoices;
    QComboBox* m_pPartLinking;
    QComboBox* m_pFretboard;
    QLabel* m_pFretboardLabel;
    QComboBox* m_pLanguage;
};

// Moves the options into the controls, or (with `store`) back: each check
// box into its bit, "Heavy beams" into its byte, the three lists' indices,
// the voice mode set to 0, the fretboard strings from the leading number of
// the list's text unless the stored value is 0. Preview and unify keep their
// bits. Into the controls, "Text", "Hymnal Fonts" and "Heavy beams" start
// unchecked and a fretboard value of 0 hides its list.
void ExchangeRecognitionOptions(CRecognitionOptionControls& controls, RecognitionOptions& options,
                                bool store);
// "Implied" only with "Triplets"; the lyrics option and the language only
// with "Text".
void EnableOptionControls(CRecognitionOptionControls& controls);

class CRecognitionOptionsDlg : public QDialog
{
public:
    CRecognitionOptionsDlg(QWidget* parent, RecognitionOptions& options);
    CRecognitionOptionControls& Controls() { return *m_pControls; }
    void done(int result) override;

private:
    RecognitionOptions& m_Options;
    CRecognitionOptionControls* m_pControls;
};

class CBeginRecognitionDlg : public QDialog
{
public:
    // Fills `list` on Begin Recognition. `convertPdf` converts dropped or
    // chosen PDF files; `chooseFiles` asks for files to add (first for the
    // folder to start in when its argument says so), `chooseSaveFile` for
    // Save As (its path and format code, empty when cancelled);
    // `askPartName` (set when the application asks for part names) may
    // change the name or refuse (false keeps the dialog open);
    // `addRecentFile` takes the files chosen and the file saved;
    // `askThreshold` is asked once for each grey page listed, when the page
    // is first read as black and white (Save As, the recognition).
    struct Services {
        PdfConverter convertPdf;
        std::function<std::vector<std::string>(bool chooseFolder)> chooseFiles;
        std::function<std::pair<std::string, int>()> chooseSaveFile;
        std::function<bool(std::string& partName)> askPartName;
        std::function<void(const std::string& path)> addRecentFile;
        ThresholdQuestion askThreshold;
    };
    CBeginRecognitionDlg(QWidget* parent, CPageList& list, RecognitionOptions& options,
                         Services services);

    CRecognitionOptionControls& Controls() { return *m_pControls; }
    const CPageListRows& Rows() const { return m_Rows; }
    // The list box's selection, as rows.
    void Select(const std::vector<int>& rows);

    void AddFiles(const std::vector<std::string>& paths);
    // With Shift and Ctrl held as the command starts (`extras`), Add Files
    // beeps and asks for the folder to start in first, and Remove beeps,
    // removes nothing and shows the next instrument name in the preview
    // area instead, one further name each time.
    void OnAddFiles(bool extras);
    void OnRemove(bool extras);
    void OnMoveUp();
    void OnMoveDown();
    void OnSaveAs();
    void done(int result) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::vector<int> selectedRows() const;
    void refill(const std::vector<int>& selected);
    void updateButtons();
    void showTab(int tab);
    void previewRow(int row);

    CPageList& m_List;
    RecognitionOptions& m_Options;
    Services m_Services;
    CPageListRows m_Rows;
    QListWidget* m_pRows;
    CThumbnailCtrl* m_pPreview;
    QTabBar* m_pTabs;
    CRecognitionOptionControls* m_pControls;
    QPushButton* m_pRemove;
    QPushButton* m_pMoveUp;
    QPushButton* m_pMoveDown;
    QPushButton* m_pSaveAs;
    QPushButton* m_pBegin;
    // Remove's presses with Shift and Ctrl: the next instrument name's.
    int m_nInstrumentPresses = 0;
};
