#pragma once

#include "GravonFile.h"
#include "LocalPaths.h"
#include "MainForm.h"
#include "TestSupport.h"
#include "Widgets.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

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

// The program's state and its main window, made as a program start makes
// them; Restart does it again, as the next start of the program would.
struct TWindow {
    std::unique_ptr<TProgramState> State;
    std::unique_ptr<TMainForm> Form;

    TWindow() { Restart(); }

    void Restart()
    {
        Form.reset();
        State = std::make_unique<TProgramState>();
        Form = std::make_unique<TMainForm>(*State);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }

    TMainForm* operator->() const { return Form.get(); }
    TGravonWorld& World() const { return State->World; }
    TDocumentState& Document() const { return State->Document; }
};
