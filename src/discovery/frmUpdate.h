#pragma once
#include <QDialog>

class QLabel;

// The notice shown instead of connecting when the bootstrap server says this release is out
// of date. One shared instance: the first touch creates it, closing discards it.
class frmUpdate : public QDialog {
    Q_OBJECT
public:
    // The shared instance; owner (the main window) is used only when it is created, so the
    // notice goes with the window and carries its icon.
    static frmUpdate* instance(QWidget* owner = nullptr);
    static bool isLoaded();
    ~frmUpdate() override;

    QLabel* lblText;
    QLabel* lblHyperlink;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmUpdate(QWidget* owner);
    void lblHyperlink_Click();

    static frmUpdate* instance_;
};
