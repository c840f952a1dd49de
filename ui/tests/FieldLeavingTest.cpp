#include "TestSupport.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

// The memo and the dt field act when they are left: the memo asks whether
// to save a changed text, the dt field takes its number. A field is left
// when the focus goes on to another control of the window, by the mouse or
// by Tab; a menu that opens and closes, or the menu bar taking the keys
// for a moment, gives the focus back to the field, which was never left.
class FieldLeavingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTestConfiguration(); }
    void init();
    void cleanup();
    void fieldIsLeftOnlyForAnotherControl_data();
    void fieldIsLeftOnlyForAnotherControl();

private:
    QTemporaryDir Folder;
};

namespace {

// The pair set, whose Dt is 0.01, as the last session left it.
const long double SetDt = 0.01L;

enum class TMove {
    AltTapped,
    MenuClickedOpenAndShut,
    MenuClickedOpenEscaped,
    MenuOpenedByKeysEscaped,
    AnotherFieldClicked,
    AltThenAnotherFieldClicked,
    TabPressed,
    ShiftTabPressed,
    CtrlTabPressed,
};

// Keys go where the user's keys go: to an open menu, else to the focus.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

void ClickFileMenu(const TWindow& window)
{
    auto* bar = window.Find<QMenuBar>("MainMenu");
    const QRect file = bar->actionGeometry(window.Find<QMenu>("File0")->menuAction());
    QTest::mouseClick(bar, Qt::LeftButton, {}, file.center());
}

void Move(const TWindow& window, TMove move)
{
    switch (move) {
    case TMove::AltTapped:
        Press(Qt::Key_Alt);
        QTRY_VERIFY(window.Find<QMenuBar>("MainMenu")->hasFocus());
        Press(Qt::Key_Escape);
        break;
    case TMove::MenuClickedOpenAndShut:
        ClickFileMenu(window);
        QTRY_VERIFY(window.Find<QMenu>("File0")->isVisible());
        ClickFileMenu(window);
        break;
    case TMove::MenuClickedOpenEscaped:
        ClickFileMenu(window);
        QTRY_VERIFY(window.Find<QMenu>("File0")->isVisible());
        // The first Escape shuts the menu and leaves the bar holding the
        // keys; the second gives them back.
        Press(Qt::Key_Escape);
        Press(Qt::Key_Escape);
        break;
    case TMove::MenuOpenedByKeysEscaped:
        Press(Qt::Key_Alt);
        QTRY_VERIFY(window.Find<QMenuBar>("MainMenu")->hasFocus());
        Press(Qt::Key_Down);
        QTRY_VERIFY(window.Find<QMenu>("File0")->isVisible());
        Press(Qt::Key_Escape);
        Press(Qt::Key_Escape);
        break;
    case TMove::AnotherFieldClicked:
        QTest::mouseClick(window.Field("FName"), Qt::LeftButton);
        break;
    case TMove::AltThenAnotherFieldClicked:
        Press(Qt::Key_Alt);
        QTRY_VERIFY(window.Find<QMenuBar>("MainMenu")->hasFocus());
        QTest::mouseClick(window.Field("FName"), Qt::LeftButton);
        break;
    case TMove::TabPressed:
        Press(Qt::Key_Tab);
        break;
    case TMove::ShiftTabPressed:
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case TMove::CtrlTabPressed:
        Press(Qt::Key_Tab, Qt::ControlModifier);
        break;
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

} // namespace

void FieldLeavingTest::init()
{
    const QString set = Folder.filePath(QStringLiteral("pair.ulv"));
    WriteSetFile(set, PairSet(1.0L));
    PutStartFile(QFile::encodeName(set));
}

void FieldLeavingTest::cleanup()
{
    PutStartFile(std::nullopt);
}

void FieldLeavingTest::fieldIsLeftOnlyForAnotherControl_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<TMove>("move");
    QTest::addColumn<bool>("left");
    const QString bad = QStringLiteral("1-2");
    const QString good = LocalNumber("0.5");
    const QString memo = QStringLiteral("Seen twice.");
    const struct {
        const char* Name;
        TMove Move;
        bool Left;
    } moves[] = {
        { "Alt tapped", TMove::AltTapped, false },
        { "menu opened and shut by clicks", TMove::MenuClickedOpenAndShut, false },
        { "menu opened by a click, shut by Escape", TMove::MenuClickedOpenEscaped, false },
        { "menu opened by Alt and Down, shut by Escape", TMove::MenuOpenedByKeysEscaped, false },
        { "another field clicked", TMove::AnotherFieldClicked, true },
        { "Alt, then another field clicked", TMove::AltThenAnotherFieldClicked, true },
        { "Tab", TMove::TabPressed, true },
        { "Shift+Tab", TMove::ShiftTabPressed, true },
    };
    for (const auto& m : moves) {
        const QByteArray name(m.Name);
        QTest::newRow("memo: " + name) << QByteArray("Comment") << memo << m.Move << m.Left;
        QTest::newRow("dt '1-2': " + name) << QByteArray("EditDT") << bad << m.Move << m.Left;
        QTest::newRow("dt 0.5: " + name) << QByteArray("EditDT") << good << m.Move << m.Left;
    }
    // Ctrl+Tab leaves the memo like Tab; it must not flip the page to
    // Listing as well.
    QTest::newRow("memo: Ctrl+Tab")
        << QByteArray("Comment") << memo << TMove::CtrlTabPressed << true;
}

void FieldLeavingTest::fieldIsLeftOnlyForAnotherControl()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, typed);
    QFETCH(TMove, move);
    QFETCH(bool, left);
    TDialogScript script;
    TWindow window(TShown::Active);
    const bool memo = field == "Comment";
    auto* pages = window.Find<QTabWidget>("PageControl");
    pages->setCurrentIndex(memo ? 1 : 0);
    QWidget* target = window.Find(field.constData());
    QTest::mouseClick(
        memo ? window.Find<QPlainTextEdit>("Comment")->viewport() : target, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, typed);

    Move(window, move);

    // What the user sees of the leaving: the question, the error box, the
    // time step the next run takes.
    const bool number = !memo && typed != QStringLiteral("1-2");
    QCOMPARE(script.Questions,
        memo && left ? QStringList { QStringLiteral("The text was changed. Save now?") }
                     : QStringList());
    QCOMPARE(script.Errors,
        !memo && !number && left
            ? QStringList { QStringLiteral("'1-2' is not a valid floating point value.") }
            : QStringList());
    QCOMPARE(window.World().Dt, number && left ? 0.5L : SetDt);
    // Either way the field keeps what was typed, and its page stays.
    QCOMPARE(memo ? window.Find<QPlainTextEdit>("Comment")->toPlainText()
                  : window.Field("EditDT")->text(),
        typed);
    QCOMPARE(pages->currentIndex(), memo ? 1 : 0);
    QCOMPARE(QApplication::focusWidget() == target, !left);
}

QTEST_MAIN(FieldLeavingTest)
#include "FieldLeavingTest.moc"
