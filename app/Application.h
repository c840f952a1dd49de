#pragma once

#include <QApplication>

// Handlers catch their own failures (the standard error box). This is the
// net below them: an exception must never unwind through Qt's own code.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
