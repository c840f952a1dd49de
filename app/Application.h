#pragma once

#include <QApplication>

#include <memory>

// Handlers catch their own failures (the standard error box). This is the
// net below them: an exception must never unwind through Qt's own code.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application object on the window system. When no display can be
// opened it prints one line that says why and ends the program with status
// 1, where Qt would abort with its plugin notes.
std::unique_ptr<TApplication> OpenDisplay(int& argc, char* argv[]);
