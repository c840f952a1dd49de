#pragma once

#include "MainForm.h"
#include "ProgramState.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>

#include <cstdlib>

// Removes the start file, so that the next main window starts as it does
// the first time.
inline bool ForgetStartFile()
{
    PutStartFile(std::nullopt);
    return true;
}

// The program's state and its main window, as main() makes them, on a
// first start without a start file.
struct TFirstStart {
    bool StartFileForgotten = ForgetStartFile();
    TProgramState State;
    TMainForm Form { State };
};

// Shows the window and waits until it has the keyboard; the window system
// tells that later than it reports the window exposed.
inline void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)
        || !QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        qFatal("a window was not shown or did not become active");
}
