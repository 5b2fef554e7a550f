#pragma once
// CHyperlinkCtrl: a line of text that opens a web page or a mail address
// when clicked, underlined in blue with the hand cursor over it. A press
// and a release inside it open the target with the desktop's program
// (platform::RunWithShell); a release outside does nothing.

#include <QWidget>
#include <string>

class CHyperlinkCtrl : public QWidget
{
public:
    explicit CHyperlinkCtrl(const QString& text, QWidget* parent = nullptr);

    // What a click opens; empty (the default) opens the text itself.
    void SetTarget(const std::string& target) { m_strTarget = target; }
    const QString& Text() const { return m_strText; }
    // The target, else the text, a text with "@" taken as a mail address.
    std::string LinkTarget() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_strText;
    std::string m_strTarget;
    bool m_bPressed = false;
};
