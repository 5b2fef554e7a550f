#pragma once
// The credits behind the About box's icon: five pages shown one after
// another under the captions "Publisher" (pages 0 and 1), "Developers" (2
// and 3) and "Music" (4). "Next" shows the next page and, once it reads "OK"
// on the last, closes the dialog; Escape closes it at any page. Shift and a
// double click on the dialog turn the page into its stored form
// (credits_text.h), selected and on the clipboard.

#include <QDialog>

class QTextEdit;
class QPushButton;

class CCreditsDlg : public QDialog
{
public:
    explicit CCreditsDlg(QWidget* parent = nullptr);

    // The page "Next" shows next (1 after the opening).
    int NextPage() const { return m_nNextPage; }
    QTextEdit* Page() const { return m_pPage; }
    QPushButton* NextButton() const { return m_pNext; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void onNext();
    void showPage(int page);

    QTextEdit* m_pPage;
    QPushButton* m_pNext;
    int m_nNextPage = 0;
};
