#pragma once
// CMsgBoxEx: the program's own message box. Every caption is a string-table
// text, the buttons may carry captions of the caller's choosing (two-line
// captions too), and a check box under the text lets the user switch a
// question or notice off. The box only reports the check box's state; each
// caller keeps its decision in a bit of the Application flags
// (MsgBoxExAskBit does that for the common case).

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

// Button types (style bits 0 to 3) and icons (bits 4 to 7).
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
inline constexpr int MB_TYPEMASK = 0xF;
inline constexpr int MB_ICONHAND = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONEXCLAMATION = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_ICONMASK = 0xF0;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// String ids of the stock captions and of the application title.
inline constexpr int IDS_BUTTON_ABORT = 24598;
inline constexpr int IDS_BUTTON_RETRY = 24599;
inline constexpr int IDS_BUTTON_IGNORE = 24600;
inline constexpr int IDS_BUTTON_YES = 24601;
inline constexpr int IDS_BUTTON_NO = 24602;
inline constexpr int IDS_BUTTON_CANCEL = 24603;
inline constexpr int IDS_BUTTON_OK = 24604;
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDS_DONT_SHOW_DIALOG_AGAIN = 30;

class CMsgBoxEx : public QDialog
{
public:
    // Without a parent the box comes up over the window the user works in
    // (GetMessageOwner).
    explicit CMsgBoxEx(QWidget* parent = nullptr);
    ~CMsgBoxEx() override;

    // Set before a show operation.
    int m_nCheck = 0;                   // check box state: in before, out after; non-zero ticked
    int m_nDefaultButton = -1;          // 1, 2 or 3; -1 leaves button 1
    std::uint8_t m_bEnabledButtons = 7; // bit 2 button 1, bit 1 button 2, bit 0 button 3
    int m_bShowCheckBox = 1;            // 0 hides the check box and gives it no height

    // The show operations: each sets the texts, marks the box prepared and runs
    // it modally. They return the answer of the button chosen (see the .cpp
    // for the table), or -1 when the box was not prepared. A string id without
    // a text leaves that text empty.
    int ShowTexts(const std::string& caption, const std::string& text, const std::string& checkText,
                  int style);
    int ShowIds(int captionId, int textId, int checkTextId, int style);
    // Custom captions as ready texts; nullptr = not given (empty).
    int ShowCustom(int captionId, int textId, int checkTextId, const char* button1,
                   const char* button2, const char* button3, int style);
    // Custom captions by string id; 0 = not given (empty).
    int ShowCustomIds(int captionId, int textId, int checkTextId, int button1Id, int button2Id,
                      int button3Id, int style);

    // A two-button question without check box on a box without parent:
    // Yes/No type with the two captions, warning icon. Returns 6 for button 1,
    // 7 for button 2.
    static int AskTwoButtons(int captionId, const std::string& text, int button1Id, int button2Id);

    // Runs the prepared box; -1 without running when it is not prepared.
    int DoModal();

    // Whether the box is a notice: one button, nothing to decide.
    bool IsNotice() const;
    // Closes the box as the end of the session does: as Escape does. A box
    // whose cancelling button is disabled stays open.
    void CloseAtEnd();

    // For the core's plain messages, which may come without an icon.
    void SetIconShown(bool shown) { m_bIconShown = shown; }

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    int Type() const;
    int ButtonResult(int index) const;
    void Prepare(const std::string& caption, const std::string& text, const std::string& checkText,
                 int style);
    void LayOut();
    void Choose(int index);

    int m_bPrepared = 0;
    std::string m_strCaption;
    std::string m_strText;
    std::string m_strCheckText;
    int m_nStyle = 0;
    int m_bCustomCaptions = 0;
    std::array<std::string, 3> m_astrButtons;
    bool m_bIconShown = true;

    QLabel* m_pIcon;
    QLabel* m_pText;
    QCheckBox* m_pCheck;
    std::array<QPushButton*, 3> m_apButtons;
};

// The free functions callers use. Each builds a box whose parent is the main
// window, sets its check state to *check (or to 1 when check is null), runs
// it, writes the final check state back to *check when check is not null, and
// returns the answer (-1 when the box was not prepared).
int MsgBoxEx(int captionId, int textId, int checkTextId, int style, int* check);
// The same with a ready text (callers format it first).
int MsgBoxExText(int captionId, const std::string& text, int checkTextId, int style, int* check);
// Custom captions as ready texts, nullptr = not given: with all three a
// Yes/No/Cancel box (6, 7, 2); without the third a Yes/No box (6, 7); without
// the second a one-button box (1), whatever the third. Warning icon.
int MsgBoxEx2(int captionId, int textId, int checkTextId, const char* button1, const char* button2,
              const char* button3, int* check);
// Custom captions by string id, 0 = not given, the type chosen as for
// MsgBoxEx2; `styleBits` is ORed into the style (the icon, maybe type bits);
// `defaultButton` is 1, 2 or 3.
int MsgBoxEx3(int captionId, int textId, int checkTextId, int button1Id, int button2Id,
              int button3Id, int styleBits, int* check, int defaultButton);

// A notice or question the user may switch off with its check box: while
// `askBit` of the Application flags is clear nothing is shown and the result
// is 0; otherwise MsgBoxEx runs with the check box clear, and a tick clears
// `askBit`. The caption is the application title.
int MsgBoxExAskBit(std::uint32_t askBit, int textId, int checkTextId, int style);
