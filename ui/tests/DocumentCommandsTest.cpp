/*
 * Drives the main window through start-up, Open, Save, Save as, New and edits of the commentary
 * memo, and checks the world, the visible fields and the bytes on disk after each. A test first
 * writes its set files, and mostly the start file as well, because the window reads them while it
 * is built. Dialogs are answered from a TDialogScript, which takes queued file names and a yes or
 * no and records the errors and questions that came up. The start file is the link between runs:
 * Open and Save as put the set's name there, and the next window begins from it. Names that are
 * not UTF-8 get tests of their own, down to the single byte.
 */
#include "EditDlg.h"
#include "TextFiles.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

// A test that opens a window makes its TDialogScript first, so that an error raised while the
// window is still starting, as for a cut set file, is already recorded.
class DocumentCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestConfiguration(); }
    // Qt Test pairs these slots by name: startUp_data() supplies the rows and startUp() runs once
    // for each. Renaming one without the other leaves the test without its rows.
    void startUp_data();
    void startUp();
    void saveAfterStartUpKeepsTheSetsRunParameters();
    void commentaryLoadsAtStartUp_data();
    void commentaryLoadsAtStartUp();
    void figureModeSavesNothing();
    void openSaveSaveAsAndRestart();
    void openOfShortFileChangesNothing();
    void openWithoutCommentaryKeepsTheMemo();
    void commentaryAsksOnlyAfterAChange();
    void commentaryYesWritesCrLfBesideTheSet_data();
    void commentaryYesWritesCrLfBesideTheSet();
    void commentaryWriteFailureAsksNoMore();
    void commentaryKeepsBytesThatAreNotUtf8();
    void newShowsTheEditedSet_data();
    void newShowsTheEditedSet();
    void pathBytesSurviveTheWindowsText_data();
    void pathBytesSurviveTheWindowsText();
    void namesThatAreNotUtf8ArePassedThrough_data();
    void namesThatAreNotUtf8ArePassedThrough();

private:
    // One folder serves the whole run, so files stay from one test and row to the next. Tests
    // therefore use names of their own, and gone.ulv and the folder gone must never be created in
    // it.
    QTemporaryDir Folder;
    QString Path(const QString& name) const { return Folder.filePath(name); }
};

namespace {

// A null and an empty QByteArray compare equal, so "no start file" needs a marker that differs
// from the row with an empty one. startUp() turns it into std::nullopt.
const QByteArray NoStartFile = "(none)";

// The bytes of a file named by the system's bytes.
QByteArray ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty array, not an error; the comparison with a full
    // record then fails.
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// The names in a folder as the system's bytes (Qt's listing skips the
// names that are not UTF-8).
std::set<std::string> NamesIn(const QString& folder)
{
    std::set<std::string> names;
    // Only the folder's own entries are listed, not those of subfolders. The std::set sorts them,
    // so the system's order of entries does not matter to a comparison.
    for (const auto& entry : std::filesystem::directory_iterator(LocalPath(folder)))
        names.insert(entry.path().filename().native());
    return names;
}

// Moves the focus into the memo and out again, as a user's clicks do.
void EnterAndLeaveMemo(TWindow& window, const QString& typed = {})
{
    // Leaving the memo is what brings up the question about saving, so the focus has to be in it
    // first. With nothing typed this is a visit without an edit.
    window.Find<QPlainTextEdit>("Comment")->setFocus(Qt::MouseFocusReason);
    if (!typed.isEmpty()) QTest::keyClicks(window.Find<QPlainTextEdit>("Comment"), typed);
    window.Field("EditDT")->setFocus(Qt::MouseFocusReason);
}

} // namespace

void DocumentCommandsTest::startUp_data()
{
    QTest::addColumn<QByteArray>("startFile");
    QTest::addColumn<bool>("figureMode");
    QTest::addColumn<QString>("currentFileName");
    QTest::addColumn<QString>("fName");
    QTest::addColumn<QString>("editDt");
    QTest::addColumn<QString>("slot6A");
    QTest::addColumn<long double>("dt");
    QTest::addColumn<long double>("annDistance");
    QTest::addColumn<QString>("error");

    const QString set = Path(QStringLiteral("pair.ulv"));
    const QString missing = Path(QStringLiteral("gone.ulv"));
    const QString cut = Path(QStringLiteral("cut.ulv"));
    const QByteArray setBytes = QFile::encodeName(set);
    const QByteArray missingBytes = QFile::encodeName(missing);
    // A loaded set keeps its own Dt and AnnDistance (0.01 and 0.05); the
    // defaults stand for everything else, and the dt field shows the Dt a run
    // would use. The listing of the easy square
    // fills slots 1 to 4 only.
    const auto start
        = [](const char* name, const QByteArray& startFile, bool figureMode, const QString& current,
              const QString& fName, bool loaded, const QString& error = {}) {
              // A start can leave figure mode without having loaded a set, so loaded is given
              // apart from figureMode. The missing and the cut set both have figureMode false, yet
              // show Dt 0.0001 and an empty slot 6.
              row(name, startFile, figureMode, current, fName,
                  loaded ? QStringLiteral("0.01") : QStringLiteral("0.0001"),
                  loaded ? QStringLiteral("3") : QString(), loaded ? 0.01L : 0.0001L,
                  loaded ? 0.05L : 0.01L, error);
          };
    const QString figure = QStringLiteral("ThetraSpiral");
    const QString noName = QStringLiteral("File Name");
    const QString square = QStringLiteral("The easy square");
    // In figure mode the two names differ: the document's current name is ThetraSpiral while the
    // field shows File Name.
    start("no start file", NoStartFile, true, figure, noName, false);
    start("empty start file", QByteArray(), true, figure, noName, false);
    start("readable set", setBytes, false, set, set, true);
    // The first CR ends the name, and so does the byte 1A in the next row. What follows is
    // dropped, so both rows expect the bare path.
    start("name, CR LF and more", setBytes + "\r\nrest", false, set, set, true);
    start("name and end-of-file mark", setBytes + "\x1A", false, set, set, true);
    // The current name stays that of the missing file, while the field shows the title of the
    // square that stands in for it. A later save of the commentary goes by the current name.
    start("missing set", missingBytes, false, missing, square, false);
    // A path is shorter than PATH_MAX bytes: a start file without a
    // terminator within them names no set, and its rest is never read.
    start("longer than a name", QByteArray(PATH_MAX, 'a'), true, figure, noName, false);
    start("name, CR and more than a name holds", setBytes + "\r" + QByteArray(2 * PATH_MAX, 'x'),
        false, set, set, true);
    // A line feed ends nothing: it is part of the name, which names no file.
    start("name and line feed", setBytes + "\n", false, set + "\n", square, false);
    // Start-up breaks off at the failing read, the set not loaded.
    start("short set file", QFile::encodeName(cut), false, cut, cut, false,
        QStringLiteral("Read beyond end of file."));
}

void DocumentCommandsTest::startUp()
{
    // The rows hold only names and expectations. The files behind them are written here, before
    // the window is built, and gone.ulv is left out on purpose.
    QFETCH(QByteArray, startFile);
    TDialogScript script;
    TGravonWorld set = PairSet(3.0L);
    set.AnnDistance = 0.05L;
    WriteSetFile(Path(QStringLiteral("pair.ulv")), set);
    // The first 100 bytes of a good record: the file opens, but the read runs out before the
    // record is complete.
    PutFile(Path(QStringLiteral("cut.ulv")), RecordBytes(set).left(100));
    PutStartFile(startFile == NoStartFile ? std::nullopt : std::optional<QByteArray>(startFile));

    TWindow window;
    QFETCH(bool, figureMode);
    QFETCH(QString, error);
    QCOMPARE(window.World().FigureMode, figureMode);
    // Go is enabled exactly when the window is not in figure mode, even where no set could be
    // loaded.
    QCOMPARE(window.Button("Go")->isEnabled(), !figureMode);
    QTEST(window.Document().CurrentFileName, "currentFileName");
    QTEST(window.Field("FName")->text(), "fName");
    QTEST(window.Field("EditDT")->text(), "editDt");
    QTEST(window.Listing().Cell(1, 6), "slot6A");
    QTEST(window.World().Dt, "dt");
    QTEST(window.World().AnnDistance, "annDistance");
    // StopFlag is true after a start that ran to its end and false where reading the set failed,
    // so it tells a start that broke off from a finished one.
    QCOMPARE(window.World().StopFlag, error.isEmpty());
    // The rows for the missing set and for the name with a line feed come here. The two cells show
    // that the square's values are listed, not just its title.
    if (!figureMode && window.Field("FName")->text() == QStringLiteral("The easy square")) {
        QCOMPARE(window.Listing().Cell(1, 4), QStringLiteral("5"));
        QCOMPARE(window.Listing().Cell(2, 4), QStringLiteral("1.5"));
    }
    // Start-up writes nothing, except that it creates a missing start file.
    const QByteArray expected = startFile == NoStartFile ? QByteArray() : startFile;
    QCOMPARE(FileBytes(DefaultStartFilePath()), std::optional<QByteArray>(expected));
    QCOMPARE(window.Document().StartFilePath, DefaultStartFilePath());
    QCOMPARE(script.Errors, error.isEmpty() ? QStringList() : QStringList { error });
}

// Saving a set that start-up loaded writes back its own Dt and AnnDistance.
void DocumentCommandsTest::saveAfterStartUpKeepsTheSetsRunParameters()
{
    const QString path = Path(QStringLiteral("own.ulv"));
    TGravonWorld set = PairSet(3.0L);
    // Neither value is a default (0.0001 and 0.01) or what PairSet gives for Dt (0.01), so a Save
    // that wrote one of those would change the file.
    set.Dt = 0.001L;
    set.AnnDistance = 0.25L;
    WriteSetFile(path, set);
    PutStartFile(QFile::encodeName(path));
    // Read before the window exists, so a write during start-up would show up as well as a wrong
    // Save.
    const std::optional<QByteArray> before = FileBytes(path);
    TDialogScript script;
    TWindow window;
    window.Action("Save1")->trigger();
    QCOMPARE(FileBytes(path), before);
    QVERIFY(script.Errors.isEmpty());
}

void DocumentCommandsTest::commentaryLoadsAtStartUp_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("questions");
    // Loading a text that differs counts as a change: leaving the memo asks.
    row("other text", QByteArray("first\r\nsecond"), "first\nsecond", 1);
    // The memo already holds this text before the file is read, so loading it changes nothing and
    // leaving asks nothing.
    row("the memo's own text", QByteArray("No Comment"), "No Comment", 0);
}

void DocumentCommandsTest::commentaryLoadsAtStartUp()
{
    QFETCH(QByteArray, file);
    TDialogScript script;
    const QString set = Path(QStringLiteral("noted.ulv"));
    WriteSetFile(set, PairSet(1.0L));
    PutFile(Path(QStringLiteral("noted.txt")), file);
    PutStartFile(QFile::encodeName(set));

    TWindow window;
    QTEST(window.Find<QPlainTextEdit>("Comment")->toPlainText(), "memo");
    // Nothing is typed, so a question can come only from what loading did to the memo.
    EnterAndLeaveMemo(window);
    QTEST(int(script.Questions.size()), "questions");
}

void DocumentCommandsTest::figureModeSavesNothing()
{
    TDialogScript script;
    TWindow window = TWindow::FirstStart(TShown::Exposed);
    const QString target = Path(QStringLiteral("figure.ulv"));
    script.SaveAnswers << target;
    window.Action("Save1")->trigger();
    window.Action("Saveas1")->trigger();
    // The queued answer is still there, which shows that Save as did not even ask for a file name
    // in figure mode.
    QCOMPARE(script.SaveAnswers, QStringList { target });
    QVERIFY(!QFile::exists(target));
    // ThetraSpiral is the document's current name here. A Save that took it for a file name would
    // leave such a file in the current folder.
    QVERIFY(!QFile::exists(QStringLiteral("ThetraSpiral")));
    // The start file exists but is empty: start-up created it, and neither command wrote a name
    // into it.
    QCOMPARE(FileBytes(DefaultStartFilePath()), std::optional<QByteArray>(QByteArray()));
}

// One continuous session, in which each step starts from the files and names the step before it
// left behind. The steps cannot be reordered.
void DocumentCommandsTest::openSaveSaveAsAndRestart()
{
    TDialogScript script;
    const QString first = Path(QStringLiteral("first.ulv"));
    const QString second = Path(QStringLiteral("second.ulv"));
    WriteSetFile(first, PairSet(2.0L));
    TWindow window = TWindow::FirstStart(TShown::Exposed);

    script.OpenAnswers << first;
    window.Action("Open1")->trigger();
    QVERIFY(!window.World().FigureMode);
    QVERIFY(window.Button("Go")->isEnabled());
    QCOMPARE(window.Field("FName")->text(), first);
    QCOMPARE(window.Find<TTimeLabel>("LTime")->text(), QStringLiteral("0"));
    QCOMPARE(window.Field("EditDT")->text(), QStringLiteral("0.01"));
    QCOMPARE(window.Listing().Cell(1, 7), QStringLiteral("2"));
    QCOMPARE(window.Listing().Cell(3, 7), QStringLiteral("-1"));
    QCOMPARE(
        FileBytes(DefaultStartFilePath()), std::optional<QByteArray>(QFile::encodeName(first)));

    // A Dt typed and left goes into the world, and Save writes it out.
    const QString sep = QLocale::system().decimalPoint();
    window.Field("EditDT")->setFocus(Qt::MouseFocusReason);
    // The text follows the system's decimal sign, so it may be 0,5 instead of 0.5. setText() by
    // itself does not hand the value over; the move of the focus on the next line does.
    window.Field("EditDT")->setText(QStringLiteral("0") + sep + QStringLiteral("5"));
    window.Find<QPlainTextEdit>("Comment")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(window.World().Dt, 0.5L);
    window.Action("Save1")->trigger();
    // The file is compared with the world as it is now, whose Dt has just been checked to be 0.5,
    // so the typed value must be in it.
    QCOMPARE(FileBytes(first), std::optional<QByteArray>(RecordBytes(window.World())));
    QCOMPARE(
        FileBytes(DefaultStartFilePath()), std::optional<QByteArray>(QFile::encodeName(first)));

    script.SaveAnswers << second;
    window.Action("Saveas1")->trigger();
    // Save as moves the whole window to the new name: the field, the current name and the start
    // file all change from first to second.
    QCOMPARE(window.Field("FName")->text(), second);
    QCOMPARE(window.Document().CurrentFileName, second);
    QCOMPARE(FileBytes(second), std::optional<QByteArray>(RecordBytes(window.World())));
    QCOMPARE(
        FileBytes(DefaultStartFilePath()), std::optional<QByteArray>(QFile::encodeName(second)));

    // The new window has only the files to go by. It finds second through the start file, and the
    // 0.5 in its dt field comes from the saved record.
    window.Restart();
    QCOMPARE(window.Field("FName")->text(), second);
    QCOMPARE(window.Field("EditDT")->text(), QStringLiteral("0.5"));

    // Save never writes the start file: after Open and Save of the first
    // set, a restart still brings the first one.
    script.OpenAnswers << first;
    window.Action("Open1")->trigger();
    window.Action("Save1")->trigger();
    window.Restart();
    QCOMPARE(window.Field("FName")->text(), first);
    QVERIFY(script.Errors.isEmpty());
}

void DocumentCommandsTest::openOfShortFileChangesNothing()
{
    TDialogScript script;
    const QString set = Path(QStringLiteral("whole.ulv"));
    const QString shortFile = Path(QStringLiteral("short.ulv"));
    WriteSetFile(set, PairSet(4.0L));
    PutFile(Path(QStringLiteral("whole.txt")), "kept");
    PutFile(shortFile, QByteArray(100, '\0'));
    PutStartFile(QFile::encodeName(set));
    TWindow window;
    // Taken after start-up, so it is the record of the loaded set. The later comparison covers all
    // of it, not only the values on show.
    const QByteArray before = RecordBytes(window.World());

    script.OpenAnswers << shortFile;
    window.Action("Open1")->trigger();
    QCOMPARE(script.Errors, QStringList { QStringLiteral("Read beyond end of file.") });
    QCOMPARE(RecordBytes(window.World()), before);
    QCOMPARE(window.Document().StartName, set);
    QCOMPARE(FileBytes(DefaultStartFilePath()), std::optional<QByteArray>(QFile::encodeName(set)));
    QCOMPARE(window.Find<QPlainTextEdit>("Comment")->toPlainText(), QStringLiteral("kept"));
    // The field does move on to the short file's name, although the world, the memo and the start
    // name still belong to whole.ulv.
    QCOMPARE(window.Field("FName")->text(), shortFile);
    QVERIFY(!window.World().FigureMode);
}

void DocumentCommandsTest::openWithoutCommentaryKeepsTheMemo()
{
    TDialogScript script;
    const QString noted = Path(QStringLiteral("a.ulv"));
    const QString bare = Path(QStringLiteral("bare.ulv"));
    WriteSetFile(noted, PairSet(1.0L));
    WriteSetFile(bare, PairSet(6.0L));
    PutFile(Path(QStringLiteral("a.txt")), "of a");
    TWindow window = TWindow::FirstStart(TShown::Exposed);

    // The answers are used in order: the first Open gets a.ulv with its commentary, the second
    // bare.ulv without one.
    script.OpenAnswers << noted << bare;
    window.Action("Open1")->trigger();
    QCOMPARE(window.Find<QPlainTextEdit>("Comment")->toPlainText(), QStringLiteral("of a"));
    window.Action("Open1")->trigger();
    // The 6 proves that the second Open went through, so the memo kept its text because there was
    // no commentary and not because the set failed to load.
    QCOMPARE(window.Listing().Cell(1, 6), QStringLiteral("6"));
    QCOMPARE(window.Find<QPlainTextEdit>("Comment")->toPlainText(), QStringLiteral("of a"));
}

void DocumentCommandsTest::commentaryAsksOnlyAfterAChange()
{
    TDialogScript script;
    TWindow window = TWindow::FirstStart(TShown::Exposed);
    const QStringList once { QStringLiteral("The text was changed. Save now?") };

    EnterAndLeaveMemo(window);
    QVERIFY(script.Questions.isEmpty());
    EnterAndLeaveMemo(window, QStringLiteral("x"));
    QCOMPARE(script.Questions, once);
    // After No the text stays and leaving again asks nothing.
    EnterAndLeaveMemo(window);
    QCOMPARE(script.Questions, once);
    QVERIFY(window.Find<QPlainTextEdit>("Comment")->toPlainText().contains(u'x'));
    // A further edit counts as a new change, so the question comes once more and the total rises
    // to 2.
    EnterAndLeaveMemo(window, QStringLiteral("y"));
    QCOMPARE(script.Questions.size(), 2);
    // The figure's commentary would be named ThetraSpiral less its last 4 characters, ThetraSp,
    // plus .txt. Both questions were answered with No, so it must not exist.
    QVERIFY(!QFile::exists(QStringLiteral("ThetraSp.txt")));
}

void DocumentCommandsTest::commentaryYesWritesCrLfBesideTheSet_data()
{
    QTest::addColumn<bool>("setNamed");
    QTest::addColumn<QString>("commentary");
    // The last 4 characters of the set's name give way to .txt: lines.ulv becomes lines.txt in the
    // same folder.
    row("set", true, "lines.txt");
    // The figure's name loses its last 4 characters too; the file goes to
    // the current folder.
    row("figure", false, "ThetraSp.txt");
}

void DocumentCommandsTest::commentaryYesWritesCrLfBesideTheSet()
{
    QFETCH(bool, setNamed);
    QFETCH(QString, commentary);
    TDialogScript script;
    script.ConfirmAnswer = true;
    const QString set = Path(QStringLiteral("lines.ulv"));
    WriteSetFile(set, PairSet(1.0L));
    PutStartFile(setNamed ? std::optional<QByteArray>(QFile::encodeName(set)) : std::nullopt);
    const QString folder = QDir::currentPath();
    // The figure's commentary has no folder in its name, so the current folder must be the
    // temporary one when it is written. Otherwise the file would land where the tests were
    // started.
    QVERIFY(QDir::setCurrent(Folder.path()));
    TWindow window;

    window.Find<QPlainTextEdit>("Comment")->setFocus(Qt::MouseFocusReason);
    // Selects the whole memo, so that the first key typed replaces its text and the file holds
    // just the two lines.
    QTest::keyClick(window.Find<QPlainTextEdit>("Comment"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window.Find<QPlainTextEdit>("Comment"), QStringLiteral("one"));
    QTest::keyClick(window.Find<QPlainTextEdit>("Comment"), Qt::Key_Return);
    QTest::keyClicks(window.Find<QPlainTextEdit>("Comment"), QStringLiteral("two"));
    window.Field("EditDT")->setFocus(Qt::MouseFocusReason);
    // Set back before the checks, because a failing QCOMPARE returns at once and would leave later
    // tests in the temporary folder.
    QVERIFY(QDir::setCurrent(folder));
    QCOMPARE(script.Questions.size(), 1);
    // The line break typed with Return is written as CR LF, and nothing is added after the last
    // line.
    QCOMPARE(FileBytes(Path(commentary)), std::optional<QByteArray>(QByteArray("one\r\ntwo")));
    QFile::remove(Path(commentary));
}

// An old commentary in a one-byte code (here Latin-1 "caf\xe9"): an edit
// elsewhere in the memo gives every other byte back as it was.
void DocumentCommandsTest::commentaryKeepsBytesThatAreNotUtf8()
{
    TDialogScript script;
    script.ConfirmAnswer = true;
    const QString set = Path(QStringLiteral("old.ulv"));
    WriteSetFile(set, PairSet(1.0L));
    // Mixes lone E9 bytes with a valid UTF-8 pair C3 A9. Reading the whole file as Latin-1 would
    // show the pair as two characters, and reading it as plain UTF-8 would lose the E9 bytes.
    PutFile(Path(QStringLiteral("old.txt")), QByteArray("caf\xe9\r\nl\xe9ne \xc3\xa9"));
    PutStartFile(QFile::encodeName(set));
    TWindow window(TShown::Active);
    auto* memo = window.Find<QPlainTextEdit>("Comment");
    QVERIFY(memo->toPlainText().endsWith(QStringLiteral("ne \u00e9")));

    // The memo lies on a page of the tab control that has to be in front before it can take a real
    // click. The click goes to the viewport, which is where a QPlainTextEdit receives the mouse.
    window.Find<QTabWidget>("PageControl")->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(memo));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    memo->setFocus(Qt::MouseFocusReason);
    // The click has put the cursor wherever it hit. The mark must come last in the text for the
    // expected bytes to match.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("!"));
    window.Field("EditDT")->setFocus(Qt::MouseFocusReason);
    QCOMPARE(script.Questions.size(), 1);
    QCOMPARE(FileBytes(Path(QStringLiteral("old.txt"))),
        std::optional<QByteArray>(QByteArray("caf\xe9\r\nl\xe9ne \xc3\xa9!")));
}

// The set's folder is gone: the easy square stands in under the old name,
// and its commentary cannot be written there.
void DocumentCommandsTest::commentaryWriteFailureAsksNoMore()
{
    TDialogScript script;
    script.ConfirmAnswer = true;
    PutStartFile(QFile::encodeName(Path(QStringLiteral("gone/set.ulv"))));
    TWindow window;
    EnterAndLeaveMemo(window, QStringLiteral("z"));
    // The one error comes from writing the commentary. The missing set itself raised none at
    // start-up.
    QCOMPARE(script.Errors, QStringList { QStringLiteral("Invalid filename.") });
    QVERIFY(window.Find<QPlainTextEdit>("Comment")->toPlainText().contains(u'z'));
    // The text is still unsaved, but the failed write has used up the change: a second visit
    // without typing does not ask again.
    EnterAndLeaveMemo(window);
    QCOMPARE(script.Questions.size(), 1);
}

void DocumentCommandsTest::newShowsTheEditedSet_data()
{
    QTest::addColumn<bool>("accepted");
    row("OK", true);
    row("Cancel", false);
}

void DocumentCommandsTest::newShowsTheEditedSet()
{
    QFETCH(bool, accepted);
    TDialogScript script;
    TWindow window = TWindow::FirstStart(TShown::Exposed);
    // Declared after window and so destroyed before it. The window is therefore told to drop its
    // pointer at the end of the test.
    TEditDlg editor(*window.State, window.Form.get());
    window->SetDialogs(&editor, nullptr);
    // Stands for what the user would have entered in the dialog. Figure mode and a TimeCount of 12
    // are set so that it shows whether New resets them.
    window.World() = PairSet(7.0L);
    window.World().FigureMode = true;
    window.World().StopFlag = true;
    window.World().TimeCount = 12;
    window.Document().CurrentFileName = Path(QStringLiteral("edited.ulv"));

    // Queued before New is triggered, because trigger() returns only when the dialog is closed.
    // The timer fires inside the dialog's own event loop and closes it.
    QTimer::singleShot(0, &editor, accepted ? &QDialog::accept : &QDialog::reject);
    window.Action("New1")->trigger();
    QCOMPARE(window.World().FigureMode, !accepted);
    QCOMPARE(window.Button("Go")->isEnabled(), accepted);
    // After Cancel the window is not refreshed: the field keeps File Name although the document
    // already carries another name.
    QCOMPARE(window.Field("FName")->text(),
        accepted ? window.Document().CurrentFileName : QStringLiteral("File Name"));
    QCOMPARE(window.World().TimeCount, accepted ? 0 : 12);
    // After Cancel the world's Dt is already 0.01 from PairSet, but the field still shows the
    // 0.0001 of the first start. The empty slot below has the same reason.
    QCOMPARE(window.Field("EditDT")->text(),
        accepted ? QStringLiteral("0.01") : QStringLiteral("0.0001"));
    QCOMPARE(window.Listing().Cell(1, 6), accepted ? QStringLiteral("7") : QString());
    window->SetDialogs(nullptr, nullptr);
}

void DocumentCommandsTest::pathBytesSurviveTheWindowsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("validUtf8");
    QByteArray everyByte;
    // Zero is left out because it ends a path and cannot be part of one. b is an int, since an
    // unsigned char would wrap from 255 to 0 and the loop would never end.
    for (int b = 1; b <= 255; ++b)
        everyByte += static_cast<char>(b);
    row("every byte", everyByte, false);
    row("Latin-1 e acute", QByteArray("/tmp/caf\xe9.ulv"), false);
    row("UTF-8 e acute", QByteArray("/tmp/caf\xc3\xa9.ulv"), true);
    // F0 9F 98 80 is U+1F600, which a QString holds as two surrogates. They must come back as the
    // same four bytes.
    row("UTF-8 beyond the BMP", QByteArray("/tmp/\xf0\x9f\x98\x80.ulv"), true);
    row("cut UTF-8 character", QByteArray("/tmp/caf\xc3"), false);
    // C0 AF carries the bits of 2F, a slash, in two bytes where one is enough, which UTF-8
    // forbids. Taken as a slash it would come back as one byte and name another path.
    row("overlong slash", QByteArray("/tmp/\xc0\xaf.ulv"), false);
    // ED A0 80 would be U+D800, half of a surrogate pair, which is no character by itself.
    row("encoded surrogate", QByteArray("/tmp/\xed\xa0\x80.ulv"), false);
    // F4 90 80 80 works out to 110000 in hexadecimal, one past the last code point.
    row("beyond U+10FFFF", QByteArray("/tmp/\xf4\x90\x80\x80"), false);
}

// A name goes from the files into the window's text and back byte for byte;
// a UTF-8 name reads as Qt reads it.
void DocumentCommandsTest::pathBytesSurviveTheWindowsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, validUtf8);
    const QString text = DisplayName(bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(LocalPath(text)), bytes);
    // Tests both ways: the texts agree for valid UTF-8 and must differ otherwise, since a
    // replacement character no longer tells which byte it stood for.
    QCOMPARE(text == QFile::decodeName(bytes), validUtf8);
}

void DocumentCommandsTest::namesThatAreNotUtf8ArePassedThrough_data()
{
    QTest::addColumn<QByteArray>("name");
    row("Latin-1 e acute", QByteArray("caf\xe9.ulv"));
    row("stray byte FF", QByteArray("set\xff.ulv"));
    // C3 announces a second byte from 80 to BF, but a full stop follows, so the sequence breaks
    // off inside the name.
    row("cut UTF-8 character", QByteArray("caf\xc3.ulv"));
}

// The start file, the set it names, the commentary beside it, Save and Save
// As all keep the very bytes of the name.
void DocumentCommandsTest::namesThatAreNotUtf8ArePassedThrough()
{
    QFETCH(QByteArray, name);
    TDialogScript script;
    // A folder of its own, which Qt could not clear of these names.
    const std::string folder = LocalPath(Path(QStringLiteral("names"))) + "/";
    std::filesystem::create_directory(folder);
    // A shared_ptr runs its deleter even for a null pointer, so the folder goes at the end of the
    // scope, also when a failing check returns early. It is declared before the window and so runs
    // after the window is gone.
    const std::shared_ptr<void> removeFolder(
        nullptr, [&](void*) { std::filesystem::remove_all(folder); });
    const std::string set = folder + name.toStdString();
    const std::string again = folder + "again-" + name.toStdString();
    WriteGravonFile(set, RecordFromWorld(PairSet(3.0L)));
    WriteCommentary(CommentaryFileName(set), "beside");
    PutStartFile(QByteArray::fromStdString(set));

    TWindow window;
    QCOMPARE(window.Listing().Cell(1, 6), QStringLiteral("3"));
    QCOMPARE(window.Find<QPlainTextEdit>("Comment")->toPlainText(), QStringLiteral("beside"));
    QCOMPARE(LocalPath(window.Document().CurrentFileName), set);

    // Changes the 3 that was loaded to 9, so the file written at the beginning no longer matches
    // and only a real Save can make the next check hold.
    window.World().A[6] = 9.0L;
    window.Action("Save1")->trigger();
    QCOMPARE(ReadFileBytes(set), RecordBytes(window.World()));

    script.SaveAnswers << DisplayName(again);
    window.Action("Saveas1")->trigger();
    QCOMPARE(ReadFileBytes(again), RecordBytes(window.World()));
    QCOMPARE(FileBytes(DefaultStartFilePath()), std::optional(QByteArray::fromStdString(again)));
    const std::string commentary = CommentaryFileName(set).substr(folder.size());
    // The list must match exactly. A name altered on its way would appear as an extra file, and
    // Save as must not have written a second commentary.
    QCOMPARE(NamesIn(DisplayName(folder)),
        (std::set<std::string> { name.toStdString(), commentary, "again-" + name.toStdString() }));
    QVERIFY(script.Errors.isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it; without that its slots and meta-object are missing at link time.
QTEST_MAIN(DocumentCommandsTest)
#include "DocumentCommandsTest.moc"
