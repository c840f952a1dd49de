#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

// The About box: the product's name, version and pictures. Created hidden at
// program start; Help > About shows it modally. OK, Enter and the close box
// close it; Escape does not.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Purpose = nullptr;
    QLabel* Kind = nullptr;
    QLabel* Precision = nullptr;
    QLabel* Display = nullptr;
    QPushButton* OKButton = nullptr;

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
