/*
 * Checks what the main window does when Spiral or Ulvos is called for on a loaded set. Both tests
 * write set files into a temporary folder, name one in the start file and then open a window,
 * which begins with that set. The table-driven test runs the set briefly, shows the spiral,
 * changes the start file and presses F5; its rows differ in what the start file then says. The
 * other test compares pictures of the spiral with a rotation pending.
 */
#include "WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class SampleStructuresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestConfiguration(); }
    void ulvos_data();
    void ulvos();
    void spiralTwiceGivesTheStartingPicture();

private:
    // Lives as long as the test object, so all rows share the folder and each row writes its files
    // afresh.
    QTemporaryDir Folder;
    QString Path(const QString& name) const { return Folder.filePath(name); }
};

namespace {

// A QByteArray column has no value for "no file at all", so this marker stands for it; empty bytes
// are a case of their own.
const QByteArray NoStartFile = "(none)";
const QString StabilName = QStringLiteral("This is a stabil structur of ulvos");

} // namespace

void SampleStructuresTest::ulvos_data()
{
    // Each value in a row must have exactly the type of its column, hence the L on the numbers; a
    // plain literal is stored as a QString.
    QTest::addColumn<QByteArray>("startFile");
    QTest::addColumn<QString>("information");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("fName");
    QTest::addColumn<long double>("slot1A");
    QTest::addColumn<long double>("slot6A");
    QTest::addColumn<long double>("dt");

    const QString shown = Path(QStringLiteral("shown.ulv"));
    const QString other = Path(QStringLiteral("other.ulv"));
    const QString missing = Path(QStringLiteral("missing.ulv"));
    const QString shortFile = Path(QStringLiteral("short.ulv"));
    row("start file missing", NoStartFile, "The start File not found.", "", shown, 0.0L, 3.0L,
        0.5L);
    // The easy square in slots 1 to 4; slots 6 and 7 keep what they held.
    row("empty start file", QByteArray(), "", "", StabilName, 5.0L, 3.0L, 0.5L);
    // The 0.01 comes from the file, while the dt field goes on showing the typed 0.5.
    row("named set", QFile::encodeName(other), "", "", other, 0.0L, 8.0L, 0.01L);
    // A name without a file gives the square too, with 5 in slot 1, but the window shows the
    // missing name and no dialog appears.
    row("named set missing", QFile::encodeName(missing), "", "", missing, 5.0L, 3.0L, 0.5L);
    row("named set short", QFile::encodeName(shortFile), "", "Read beyond end of file.", shortFile,
        0.0L, 3.0L, 0.5L);
}

// "Ulvos" after "Spiral", on a set that has run a while with a Dt typed in:
// gravon mode and Go in every case; the dt field, the time and the
// commentary stay as they were.
void SampleStructuresTest::ulvos()
{
    QFETCH(QByteArray, startFile);
    const QString shown = Path(QStringLiteral("shown.ulv"));
    WriteSetFile(shown, PairSet(3.0L));
    PutFile(Path(QStringLiteral("shown.txt")), "note");
    WriteSetFile(Path(QStringLiteral("other.ulv")), PairSet(8.0L));
    PutFile(Path(QStringLiteral("other.txt")), "not loaded");
    PutFile(Path(QStringLiteral("short.ulv")), QByteArray(100, '\0'));
    // Has to come before the window is made, which takes its first set from here. The script also
    // precedes the window, so dialogs during its construction are recorded.
    PutStartFile(QFile::encodeName(shown));
    TDialogScript script;
    TWindow window;

    window.Field("EditDT")->setFocus(Qt::MouseFocusReason);
    window.Field("EditDT")->setText(QStringLiteral("0") + QLocale::system().decimalPoint() + u'5');
    // A zero timer fires once events are processed, so the second click must be queued first: it
    // arrives while the first click is still running the simulation and ends the run.
    QTimer::singleShot(
        0, window.Button("Go"), [&] { QTest::mouseClick(window.Button("Go"), Qt::LeftButton); });
    QTest::mouseClick(window.Button("Go"), Qt::LeftButton);
    const std::int32_t count = window.World().TimeCount;
    QVERIFY(count >= 1);
    window.Action("Spiral1")->trigger();
    QVERIFY(!window.Button("Go")->isEnabled());

    PutStartFile(startFile == NoStartFile ? std::nullopt : std::optional<QByteArray>(startFile));
    // Taken after Spiral and after the start file is changed, so a difference can come from F5
    // alone.
    const QByteArray before = RecordBytes(window.World());
    QTest::keyClick(window.Form.get(), Qt::Key_F5);

    QFETCH(QString, information);
    QFETCH(QString, error);
    QCOMPARE(
        script.Informations, information.isEmpty() ? QStringList() : QStringList { information });
    QCOMPARE(script.Errors, error.isEmpty() ? QStringList() : QStringList { error });
    QTEST(window.Field("FName")->text(), "fName");
    QTEST(window.World().A[1], "slot1A");
    QTEST(window.World().A[6], "slot6A");
    QTEST(window.World().Dt, "dt");
    QVERIFY(!window.World().FigureMode);
    QVERIFY(window.Button("Go")->isEnabled());
    QVERIFY(window.Button("Null00")->isEnabled());
    QCOMPARE(window.Field("EditDT")->text(), QStringLiteral("0.5"));
    QCOMPARE(window.World().TimeCount, count);
    QCOMPARE(window.Find<QPlainTextEdit>("Comment")->toPlainText(), QStringLiteral("note"));
    if (!information.isEmpty() || !error.isEmpty()) QCOMPARE(RecordBytes(window.World()), before);
    if (window.Field("FName")->text() == StabilName) {
        QCOMPARE(window.Document().CurrentFileName, StabilName);
        // Cell takes the column first and then the slot: (1, 6) is A of slot 6, the 3 that
        // PairSet(3.0L) put there.
        QCOMPARE(window.Listing().Cell(1, 4), QStringLiteral("5"));
        QCOMPARE(window.Listing().Cell(2, 4), QStringLiteral("1.5"));
        QCOMPARE(window.Listing().Cell(1, 6), QStringLiteral("3"));
        QCOMPARE(window.World().X[4], -0.212L);
        QCOMPARE(window.World().V[1], 0.0L);
    }
    if (window.Field("FName")->text() == Path(QStringLiteral("other.ulv")))
        QCOMPARE(window.Listing().Cell(1, 6), QStringLiteral("8"));
}

// With a rotation pending, each drawing of the figure turns it once; Spiral
// starts again from the starting orientation, so twice gives one picture.
void SampleStructuresTest::spiralTwiceGivesTheStartingPicture()
{
    const QString shown = Path(QStringLiteral("shown.ulv"));
    WriteSetFile(shown, PairSet(3.0L));
    PutStartFile(QFile::encodeName(shown));
    TDialogScript script;
    TWindow window;
    window.State->Camera.DeltaTeta = 0.3L;

    window.Action("Spiral1")->trigger();
    // A deep copy, so that later drawing on the canvas cannot reach it.
    const QImage first = window->Canvas.Image.copy();
    window.Action("Spiral1")->trigger();
    QCOMPARE(window->Canvas.Image, first);
    // Shows that a rotation really was pending; without one the two equal pictures above would
    // prove nothing.
    window->RedrawView();
    QVERIFY(window->Canvas.Image != first);

    QVERIFY(window.World().FigureMode);
    QVERIFY(!window.Button("Go")->isEnabled());
    QVERIFY(!window.Button("Null00")->isEnabled());
    QCOMPARE(window.Field("FName")->text(), shown);
    QCOMPARE(window.Document().CurrentFileName, shown);
    QCOMPARE(window.World().A[6], 3.0L);
}

QTEST_MAIN(SampleStructuresTest)
#include "SampleStructuresTest.moc"
