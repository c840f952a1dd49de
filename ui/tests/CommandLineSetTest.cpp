#include "WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

// What the user sees of a window and what it wrote.
struct TSeen {
    QByteArray World;
    bool FigureMode = false;
    bool GoEnabled = false;
    bool Null00Enabled = false;
    QString FName;
    QString EditDT;
    QString LTime;
    QString Comment;
    QString Slot6A;
    std::optional<QByteArray> StartFile;
    QStringList Errors;
};

TSeen Seen(const TWindow& window, const TDialogScript& script)
{
    return { RecordBytes(window.World()), window.World().FigureMode,
        window.Button("Go")->isEnabled(), window.Button("Null00")->isEnabled(),
        window.Field("FName")->text(), window.Field("EditDT")->text(),
        window.Find<TTimeLabel>("LTime")->text(),
        window.Find<QPlainTextEdit>("Comment")->toPlainText(), window.Listing().Cell(1, 6),
        FileBytes(DefaultStartFilePath()), script.Errors };
}

void CompareSeen(const TSeen& actual, const TSeen& expected)
{
    QCOMPARE(actual.Errors, expected.Errors);
    QCOMPARE(actual.FName, expected.FName);
    QCOMPARE(actual.FigureMode, expected.FigureMode);
    QCOMPARE(actual.GoEnabled, expected.GoEnabled);
    QCOMPARE(actual.Null00Enabled, expected.Null00Enabled);
    QCOMPARE(actual.EditDT, expected.EditDT);
    QCOMPARE(actual.LTime, expected.LTime);
    QCOMPARE(actual.Comment, expected.Comment);
    QCOMPARE(actual.Slot6A, expected.Slot6A);
    QCOMPARE(actual.StartFile, expected.StartFile);
    QVERIFY(actual.World == expected.World);
}

} // namespace

// The desktop entry and a file manager start the program on one set.
class CommandLineSetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void cleanup() { QDir::setCurrent(StartFolder); }
    void opensAsOpenDoes_data();
    void opensAsOpenDoes();
    void unreadableFileKeepsTheStartSet_data();
    void unreadableFileKeepsTheStartSet();
    void nameThatIsNotUtf8KeepsItsBytes_data();
    void nameThatIsNotUtf8KeepsItsBytes();

private:
    QTemporaryDir Folder;
    const QString StartFolder = QDir::currentPath();
    QString Path(const QString& name) const { return Folder.filePath(name); }
    // A start file naming a set with a commentary, or none at all.
    std::optional<QByteArray> MakeStartFile(bool named) const;
};

std::optional<QByteArray> CommandLineSetTest::MakeStartFile(bool named) const
{
    const QString start = Path(QStringLiteral("start.ulv"));
    WriteSetFile(start, PairSet(3.0L));
    PutFile(Path(QStringLiteral("start.txt")), "of the start set");
    const std::optional<QByteArray> content
        = named ? std::optional<QByteArray>(QFile::encodeName(start)) : std::nullopt;
    PutStartFile(content);
    return content;
}

void CommandLineSetTest::opensAsOpenDoes_data()
{
    QTest::addColumn<bool>("startSetNamed");
    QTest::addColumn<bool>("relative");
    row("over the start file's set, full path", true, false);
    row("over the spiral, full path", false, false);
    // A shell passes the name as typed; the start file still gets it whole.
    row("name relative to the current folder", true, true);
}

// Everything the user sees and every file are as after File > Open of the
// same file in a window started the same way.
void CommandLineSetTest::opensAsOpenDoes()
{
    QFETCH(bool, startSetNamed);
    QFETCH(bool, relative);
    const QString named = Path(QStringLiteral("named.ulv"));
    TGravonWorld set = PairSet(5.0L);
    set.Dt = 0.25L;
    WriteSetFile(named, set);
    PutFile(Path(QStringLiteral("named.txt")), "of the named set");
    QDir::setCurrent(Folder.path());

    const std::optional<QByteArray> startFile = MakeStartFile(startSetNamed);
    TDialogScript byOpen;
    TWindow opened;
    byOpen.OpenAnswers << named;
    opened.Action("Open1")->trigger();
    const TSeen expected = Seen(opened, byOpen);
    QCOMPARE(expected.Slot6A, QStringLiteral("5"));
    QCOMPARE(expected.StartFile, std::optional<QByteArray>(QFile::encodeName(named)));

    PutStartFile(startFile);
    TDialogScript script;
    TWindow window;
    window->OpenCommandLineSet(relative ? QStringLiteral("named.ulv") : named);
    CompareSeen(Seen(window, script), expected);
    QCOMPARE(window.Document().CurrentFileName, named);
    QCOMPARE(window.Document().StartName, named);
}

void CommandLineSetTest::unreadableFileKeepsTheStartSet_data()
{
    QTest::addColumn<bool>("startSetNamed");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("content");
    const QByteArray none = "(none)";
    row("missing, over the start file's set", true, "gone.ulv", none);
    row("missing, over the spiral", false, "gone.ulv", none);
    row("too short", true, "short.ulv", QByteArray(100, '\0'));
    row("a folder", true, "folder.ulv/", none);
    // Opening it must not wait for a writer.
    row("a FIFO", true, "pipe.ulv", QByteArray("(fifo)"));
}

// The same error box as Open gives for that file; then the window goes on
// as the start file left it, and the start file still names its set.
void CommandLineSetTest::unreadableFileKeepsTheStartSet()
{
    QFETCH(bool, startSetNamed);
    QFETCH(QString, argument);
    QFETCH(QByteArray, content);
    if (argument.endsWith(u'/')) {
        argument.chop(1);
        QVERIFY(QDir(Folder.path()).mkpath(argument));
    }
    const QString path = Path(argument);
    if (content == "(fifo)")
        QCOMPARE(::mkfifo(LocalPath(path).c_str(), 0644), 0);
    else if (content != "(none)")
        PutFile(path, content);

    const std::optional<QByteArray> startFile = MakeStartFile(startSetNamed);
    TDialogScript byOpen;
    TWindow opened;
    byOpen.OpenAnswers << path;
    opened.Action("Open1")->trigger();
    QCOMPARE(byOpen.Errors.size(), 1);

    PutStartFile(startFile);
    TDialogScript script;
    TWindow window;
    TSeen expected = Seen(window, script);
    expected.Errors = byOpen.Errors;
    window->OpenCommandLineSet(path);
    CompareSeen(Seen(window, script), expected);
    QCOMPARE(
        window.Document().StartName, startSetNamed ? Path(QStringLiteral("start.ulv")) : QString());
}

void CommandLineSetTest::nameThatIsNotUtf8KeepsItsBytes_data()
{
    QTest::addColumn<bool>("relative");
    row("full path", false);
    row("relative to the current folder", true);
}

// main() decodes the arguments as the window holds names; the start file
// then holds the very bytes of the file's path.
void CommandLineSetTest::nameThatIsNotUtf8KeepsItsBytes()
{
    QFETCH(bool, relative);
    // A folder of its own, which Qt could not clear of this name.
    const std::string folder = LocalPath(Path(QStringLiteral("names")));
    std::filesystem::create_directory(folder);
    const std::shared_ptr<void> removeFolder(
        nullptr, [&](void*) { std::filesystem::remove_all(folder); });
    const std::string name = "caf\xe9.ulv";
    const std::string set = folder + "/" + name;
    WriteGravonFile(set, RecordFromWorld(PairSet(7.0L)));
    QVERIFY(QDir::setCurrent(DisplayName(folder)));

    MakeStartFile(true);
    TDialogScript script;
    TWindow window;
    window->OpenCommandLineSet(DisplayName(relative ? name : set));
    QVERIFY(script.Errors.isEmpty());
    QCOMPARE(window.Listing().Cell(1, 6), QStringLiteral("7"));
    QCOMPARE(FileBytes(DefaultStartFilePath()), std::optional(QByteArray::fromStdString(set)));
}

QTEST_MAIN(CommandLineSetTest)
#include "CommandLineSetTest.moc"
