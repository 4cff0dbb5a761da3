#pragma once
#include <QTextDocument>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The program's own window for the help text, for desktops without a text viewer: the text,
// read-only, and a find bar (Ctrl+F) that searches on from the cursor, wraps around at the
// end and says when the words are nowhere. Its opener keeps one at a time.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // A window of its own that carries owner's icon (owner: may be nullptr).
    explicit HelpViewer(QWidget* owner = nullptr);
    // Shows `text` under `title`, in front.
    void showText(const QString& title, const QString& text);
    ~HelpViewer() override;

    void setText(const QString& text);
    // Opens the find bar with its words selected, ready to type over.
    void openFindBar();
    // Finds the find bar's words after (or before) the cursor, going round the end once.
    // False when they are nowhere in the text.
    bool findNext(QTextDocument::FindFlags direction = {});

    QPlainTextEdit* txtHelp;
    QWidget* fraFind;
    QLineEdit* txtFind;
    QPushButton* cmdFindNext;
    QPushButton* cmdFindPrevious;
    QPushButton* cmdFindClose;
    QLabel* lblFindStatus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeFindBar();
    void txtFind_Edited();

};
