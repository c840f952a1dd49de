#pragma once

#include "DocumentCommands.h"
#include "GravonFile.h"
#include "LocalPaths.h"
#include "MainForm.h"
#include "TestSupport.h"
#include "Widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QString>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

// Moving gravons in slots 6 and 7 at x = +1 and -1, parameters a and 1,
// Dt 0.01, at rest. Every value is exact, so the listing shows "1", "-1",
// and a itself.
inline TGravonWorld PairSet(long double a)
{
    TGravonWorld w;
    w.GravonCount = MaxGravonCount;
    w.Dt = 0.01L;
    w.AnnDistance = 0.01L;
    for (int k : { 6, 7 }) {
        w.Present[k] = true;
        w.A[k] = a;
        w.B[k] = 1.0L;
        w.X[k] = k == 6 ? 1.0L : -1.0L;
        SyncSlotCopies(w, k);
    }
    return w;
}

inline void WriteSetFile(const QString& path, const TGravonWorld& w)
{
    WriteGravonFile(LocalPath(path), RecordFromWorld(w));
}

// The bytes of a file, or nullopt when there is none.
inline std::optional<QByteArray> FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

inline void PutFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray RecordBytes(const TGravonWorld& w)
{
    const TGravonFileRecord record = RecordFromWorld(w);
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

// The start file holds the content, or is missing when there is none.
inline void PutStartFile(const std::optional<QByteArray>& content)
{
    const QString path = DefaultStartFilePath();
    QFile::remove(path);
    if (content) PutFile(path, *content);
}

// The rows of a main window's listing, as its grid shows them.
inline TGravonTableModel& Listing(const QObject& window)
{
    return *qobject_cast<TGravonTableModel*>(Named<QTableView>(&window, "DaonsTable")->model());
}

// How far a test's window gets: only built, as a start builds it before the
// first show; shown and painted; or shown and given the keyboard.
enum class TShown { No, Exposed, Active };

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

// The program's state and its main window, made as a program start makes
// them, with the start file as the test left it; Restart does it again, as
// the next start of the program would.
struct TWindow {
    std::unique_ptr<TProgramState> State;
    std::unique_ptr<TMainForm> Form;
    TShown Shown;

    explicit TWindow(TShown shown = TShown::Exposed)
        : Shown(shown)
    {
        Restart();
    }

    // The first start of the program: there is no start file.
    static TWindow FirstStart(TShown shown)
    {
        PutStartFile(std::nullopt);
        return TWindow(shown);
    }

    void Restart()
    {
        Form.reset();
        State = std::make_unique<TProgramState>();
        Form = std::make_unique<TMainForm>(*State);
        Show(Shown);
    }

    // Shows a window that was only built, as far as asked.
    void Show(TShown shown)
    {
        if (shown == TShown::Active) {
            ShowActive(*Form);
        } else if (shown == TShown::Exposed) {
            Form->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        }
    }

    TMainForm* operator->() const { return Form.get(); }
    TMainForm& operator*() const { return *Form; }
    TGravonWorld& World() const { return State->World; }
    TCamera& Camera() const { return State->Camera; }
    TDocumentState& Document() const { return State->Document; }

    // The window's controls and commands by their design names.
    template <class T = QWidget> T* Find(const char* name) const
    {
        return Named<T>(Form.get(), name);
    }
    QAbstractButton* Button(const char* name) const { return Find<QAbstractButton>(name); }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    QLineEdit* Field(const char* name) const { return Find<QLineEdit>(name); }
    TGravonTableModel& Listing() const { return ::Listing(*Form); }

    // A tick of the window's timer, for a test that stopped it.
    void Tick() const { QVERIFY(QMetaObject::invokeMethod(Find<QTimer>("Timer"), "timeout")); }
    // Runs one of the window's handlers by its name, as a connection does.
    void Handle(const char* handler) const
    {
        QVERIFY2(QMetaObject::invokeMethod(Form.get(), handler), handler);
    }
};
