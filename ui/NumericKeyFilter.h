#pragma once

#include <QChar>
#include <QObject>

class QWidget;

constexpr char16_t EscapeCharacter = 27;

// The rule of every number field: digits, backspace, comma, minus and full
// stop pass; any other character becomes Escape, which is not typed.
QChar NumericKeyFilter(QChar key);

// Applies NumericKeyFilter to the characters typed into the widgets it is
// installed on. Control keys (editing shortcuts, Enter, Escape) are left to
// the widget.
class TNumericKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void InstallOn(QWidget* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
