/*
 * Drives the gravon editor dialog through simulated clicks, keys and typed text, and compares what
 * it shows, stores and writes to disk with the state behind it. A fresh world, temporary folder
 * and dialog are built before every test run, including every data row, and torn down afterwards.
 * A typical test opens the dialog, picks a slot in the grid, edits some controls, presses a button
 * and then checks the world, the grid text, the recorded errors and the files. File dialogs and
 * error messages go through a script object, so a path has to be queued there before the button
 * that asks for it is pressed.
 */
#include "EditDlg.h"
#include "GravonFile.h"
#include "NumberFormat.h"
#include "TestSupport.h"
#include "TextFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Builds the expected text with the program's own formatter and the system's decimal separator, so
// comparisons hold under a comma locale too. Literal texts are used in the tests only where no
// separator occurs, such as 99 or 1E-5.
QString Shown(long double value)
{
    return QString::fromStdString(
        FormatGeneral(value, QLocale::system().decimalPoint().toStdString()));
}

TGravonWorld ReadBack(const QString& path)
{
    // Reading starts from a new world, so whatever the caller checks comes from the file and not
    // from the state that was saved.
    TGravonWorld w;
    WorldFromRecord(w, ReadGravonFile(QFile::encodeName(path).toStdString()));
    return w;
}

} // namespace

class EditDlgTest : public QObject {
    Q_OBJECT

private:
    // Members are declared in the order init builds them. Destruction runs the other way, so the
    // dialog goes before the state it was constructed on, and the folder goes last.
    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TDialogScript> Script;
    std::unique_ptr<TProgramState> State;
    std::unique_ptr<TEditDlg> Dlg;

    TGravonWorld& World() { return State->World; }
    QString InFolder(const char* name) const { return Folder->filePath(QString::fromLatin1(name)); }

    // Can be called again after the dialog was closed; several tests reopen the same object that
    // way. Waiting for exposure matters because cell positions and grabbed pictures need a window
    // that is laid out and on screen.
    void Open()
    {
        Dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(Dlg.get()));
    }

    // The editor's controls by their design names.
    QLineEdit* Edit(const char* name) const { return Named<QLineEdit>(Dlg.get(), name); }
    QLabel* Label(const char* name) const { return Named<QLabel>(Dlg.get(), name); }
    QCheckBox* Box(const char* name) const { return Named<QCheckBox>(Dlg.get(), name); }
    QPushButton* Button(const char* name) const { return Named<QPushButton>(Dlg.get(), name); }
    QTableView* Grid() const { return Named<QTableView>(Dlg.get(), "DaonsTable"); }
    // Cell takes the column first and then the row, the reverse of ClickCell. Row 0 holds the
    // headings and row k holds slot k, so Cell(3, 17) is the fourth column of slot 17.
    const TGravonTableModel& Listing() const
    {
        return *qobject_cast<const TGravonTableModel*>(Grid()->model());
    }

    // Rows count from 1 like the slots, while model rows count from 0: slot 17 is model row 16.
    // Scrolling comes first because the rectangle is relative to the viewport, and a row further
    // down would otherwise give a point outside it.
    QPoint CellCenter(int row, int column)
    {
        const QModelIndex index = Listing().index(row - 1, column);
        Grid()->scrollTo(index);
        return Grid()->visualRect(index).center();
    }

    void ClickCell(int row, int column)
    {
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCenter(row, column));
    }

    void DoubleClickCell(int row, int column)
    {
        // The point is worked out once, so both events hit the same spot. A user's double click
        // also reaches the grid as an ordinary click first, which selects the cell before the
        // double click is handled.
        const QPoint p = CellCenter(row, column);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, p);
    }

    // Slot values that each show a different text.
    static void SetSlot(TGravonWorld& w, int k, long double first, bool present)
    {
        // Pointers to members let one loop fill all eight value arrays. The order here decides
        // which array gets which number of the sequence.
        TSlotReals TGravonWorld::*values[]
            = { &TGravonWorld::A, &TGravonWorld::B, &TGravonWorld::X, &TGravonWorld::Y,
                  &TGravonWorld::Z, &TGravonWorld::V, &TGravonWorld::U, &TGravonWorld::W };
        long double v = first;
        for (auto member : values) {
            (w.*member)[k] = v;
            // Doubling, shifting and flipping the sign keeps neighbours apart: 1.5 gives 1.5,
            // -3.25, 6.25, -12.75, 25.25 and so on. A control wired to the wrong array therefore
            // shows a wrong text. These numbers are exact in binary, so no rounding blurs the
            // comparison.
            v = -(v * 2 + 0.25L);
        }
        w.Present[k] = present;
    }

    // Compares the slot number, the eight edits and the check box with the world as it is now, not
    // with values remembered from earlier. A test that changes the world first thus checks that
    // the dialog has caught up. A failed comparison leaves only this helper; the calling test runs
    // on, already marked as failed.
    void ExpectSlotShown(int k)
    {
        const TGravonWorld& w = World();
        QCOMPARE(Label("NumberOfUlvo")->text(), QString::number(k));
        QCOMPARE(Edit("EditA")->text(), Shown(w.A[k]));
        QCOMPARE(Edit("EditB")->text(), Shown(w.B[k]));
        QCOMPARE(Edit("EditX")->text(), Shown(w.X[k]));
        QCOMPARE(Edit("EditY")->text(), Shown(w.Y[k]));
        QCOMPARE(Edit("EditZ")->text(), Shown(w.Z[k]));
        QCOMPARE(Edit("EditV")->text(), Shown(w.V[k]));
        QCOMPARE(Edit("EditU")->text(), Shown(w.U[k]));
        QCOMPARE(Edit("EditW")->text(), Shown(w.W[k]));
        QCOMPARE(Box("DaoTrue")->isChecked(), w.Present[k]);
    }

private slots:
    void initTestCase() { UseTestConfiguration(); }

    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        Script = std::make_unique<TDialogScript>();
        State = std::make_unique<TProgramState>();
        TGravonWorld& w = World();
        w.GravonCount = MaxGravonCount;
        SetSlot(w, 1, 1.5L, true);
        // Slot 3 has values but is marked absent, which lets tests tell an absent slot from an
        // empty one.
        SetSlot(w, 3, 4.0L, false);
        SetSlot(w, 17, 7.0L, true);
        // Replaces the 28.25 that SetSlot put here with a number small enough to be shown with an
        // exponent, as 1E-5.
        w.X[17] = 0.00001L;
        SetSlot(w, 48, -2.0L, true);
        // Has to follow the last change to the slot values. Run earlier, the working and display
        // copies of X[17] would hold 28.25, and the checks that Yes leaves them at 0.00001 would
        // fail.
        for (int k = 1; k <= MaxGravonCount; ++k)
            SyncSlotCopies(w, k);
        w.Dt = 0.01L;
        w.AnnDistance = 0.02L;
        w.AnnEnabled = false;
        // Only names are set here; neither file exists yet. Tests rely on that when they take the
        // presence of the start file as the sign that OK completed a save.
        State->Document.CurrentFileName = InFolder("pair.ulv");
        State->Document.StartName = State->Document.CurrentFileName;
        State->Document.StartFilePath = InFolder("Start.048");
        Dlg = std::make_unique<TEditDlg>(*State);
        QVERIFY(!Dlg->isVisible());
    }

    void cleanup()
    {
        // The dialog works on the state by reference, so it has to be gone before the state is.
        Dlg.reset();
        State.reset();
        Script.reset();
        Folder.reset();
    }

    void opensOnSlotOneEveryTime()
    {
        Open();
        QVERIFY(IsCentredOnScreen(*Dlg));
        ExpectSlotShown(1);
        QCOMPARE(Edit("EditDT")->text(), LocalNumber("0.01"));
        QCOMPARE(Edit("EditAnn")->text(), LocalNumber("0.02"));
        QVERIFY(!Box("YesAnn")->isChecked());
        QCOMPARE(Edit("EditFileName")->text(), State->Document.CurrentFileName);
        QCOMPARE(Listing().Cell(0, 0), QStringLiteral("Gravons"));
        QCOMPARE(Listing().Cell(3, 17), QStringLiteral("1E-5"));

        // Moving to slot 17 before closing makes the second opening meaningful: a dialog that
        // remembered its selection would come back on 17 instead of 1.
        ClickCell(17, 2);
        QCOMPARE(Label("NumberOfUlvo")->text(), QStringLiteral("17"));
        QTest::mouseClick(Button("CancelBtn"), Qt::LeftButton);
        QVERIFY(!Dlg->isVisible());
        QCOMPARE(Dlg->result(), int(QDialog::Rejected));

        // The world is changed behind the closed dialog's back. Showing it again must read the
        // values anew, so A reads 99 and not the 1.5 of the first opening.
        World().A[1] = 99.0L;
        World().Dt = 0.5L;
        Open();
        ExpectSlotShown(1);
        QCOMPARE(Edit("EditA")->text(), QStringLiteral("99"));
        QCOMPARE(Edit("EditDT")->text(), LocalNumber("0.5"));
    }

    void controlsStandWhereDesigned_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QRect>("place");
        const QSize edit(121, 21), button(75, 25), okCancel(75, 26);
        row("EditDT", QByteArray("EditDT"), QRect(QPoint(40, 48), edit));
        row("EditAnn", QByteArray("EditAnn"), QRect(QPoint(40, 96), edit));
        row("EditA", QByteArray("EditA"), QRect(QPoint(224, 48), edit));
        row("EditW", QByteArray("EditW"), QRect(QPoint(224, 304), edit));
        row("Submit", QByteArray("Submit"), QRect(QPoint(200, 371), button));
        row("Saveas", QByteArray("Saveas"), QRect(QPoint(280, 371), button));
        row("DaonsTable", QByteArray("DaonsTable"), QRect(386, 2, 397, 399));
        row("EditFileName", QByteArray("EditFileName"), QRect(8, 419, 593, 24));
        row("OKBtn", QByteArray("OKBtn"), QRect(QPoint(623, 418), okCancel));
        row("CancelBtn", QByteArray("CancelBtn"), QRect(QPoint(703, 418), okCancel));
    }

    void controlsStandWhereDesigned()
    {
        QFETCH(QByteArray, name);
        QFETCH(QRect, place);
        // The dialog is not opened here, so size and places must already be right after
        // construction. Equal minimum and maximum sizes mean the user cannot resize it, which
        // keeps the fixed positions valid.
        QCOMPARE(Dlg->size(), QSize(787, 449));
        QCOMPARE(Dlg->minimumSize(), Dlg->maximumSize());
        QCOMPARE(Named<QWidget>(Dlg.get(), name)->geometry(), place);
    }

    void selectingACellShowsItsSlot_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        row("row 17", 17, 2);
        row("absent slot 3 shows its values", 3, 5);
        row("last row", 48, 1);
    }

    void selectingACellShowsItsSlot()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        Open();
        ClickCell(row, column);
        ExpectSlotShown(row);
    }

    void clickingTheSelectedCellAgainReloadsIt()
    {
        Open();
        ClickCell(17, 2);
        Edit("EditX")->setText(QStringLiteral("123"));
        // This click leaves the current cell as it was, so a reaction tied only to a change of
        // selection would not fire. The typed 123 has to give way to the stored value all the
        // same.
        ClickCell(17, 2);
        ExpectSlotShown(17);
    }

    void arrowKeysSelectToo()
    {
        Open();
        ClickCell(17, 2);
        // Slot 18 got no values from init. The helper still works because it compares with
        // whatever the world holds there.
        QTest::keyClick(Grid(), Qt::Key_Down);
        ExpectSlotShown(18);
    }

    // A window passing over the dialog repaints it; what was typed stays.
    void aRepaintKeepsWhatWasTyped()
    {
        Open();
        ClickCell(17, 2);
        Edit("EditX")->setText(QStringLiteral("123"));
        QWidget cover;
        cover.setGeometry(Dlg->geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        cover.hide();
        // Covering and uncovering may or may not cause a paint, depending on the platform, so one
        // is forced. Pending events then run as well, to catch a reload that was only queued.
        Dlg->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(Label("NumberOfUlvo")->text(), QStringLiteral("17"));
        QCOMPARE(Edit("EditX")->text(), QStringLiteral("123"));
    }

    // Each value is stored as it is read: A before the bad B stays.
    void yesStoresUpToABadValue()
    {
        Open();
        ClickCell(17, 2);
        // A full copy, because Submit writes straight into the world and the old values are needed
        // afterwards for comparison.
        const TGravonWorld before = World();
        Edit("EditA")->setText(LocalNumber("2.5"));
        Edit("EditB")->setText(QStringLiteral("1-2"));
        Edit("EditX")->setText(QStringLiteral("9"));
        Box("DaoTrue")->setChecked(false);
        QTest::mouseClick(Button("Submit"), Qt::LeftButton);
        QCOMPARE(Script->Errors,
            QStringList { QStringLiteral("'1-2' is not a valid floating point value.") });
        QCOMPARE(World().A[17], 2.5L);
        QCOMPARE(World().B[17], before.B[17]);
        QCOMPARE(World().X[17], before.X[17]);
        QCOMPARE(World().W[17], before.W[17]);
        // Neither the cleared box nor the grid row is taken over once B has failed. The slot stays
        // present, and the row still shows the old A of 7 although the world already holds 2.5.
        QVERIFY(World().Present[17]);
        QCOMPARE(Listing().Cell(1, 17), Shown(before.A[17]));
    }

    void yesWithoutGravonEmptiesTheRowAndKeepsTheValues()
    {
        Open();
        ClickCell(17, 2);
        Edit("EditX")->setText(QStringLiteral("6"));
        QTest::mouseClick(Box("DaoTrue"), Qt::LeftButton);
        QVERIFY(!Box("DaoTrue")->isChecked());
        QTest::mouseClick(Button("Submit"), Qt::LeftButton);
        QVERIFY(Script->Errors.isEmpty());
        QVERIFY(!World().Present[17]);
        QCOMPARE(World().X[17], 6.0L);
        QCOMPARE(World().A[17], 7.0L);
        // The slot number stays in column 0 even when the rest of the row is blank, so the row can
        // still be recognised and picked.
        QCOMPARE(Listing().Cell(0, 17), QStringLiteral("17"));
        for (int column = 1; column <= 5; ++column)
            QCOMPARE(Listing().Cell(column, 17), QString());
        // Yes leaves the working and display copies to OK.
        QCOMPARE(World().NewX[17], 0.00001L);
        QCOMPARE(World().FigureX[17], 0.00001L);
    }

    void doubleClickSwitchesTheHeaderForGood()
    {
        Open();
        DoubleClickCell(5, 2);
        // One double click on any value cell turns the whole listing from positions to velocities,
        // headings included: column 3 goes from X to V. The slot edits are not part of this
        // switch.
        QCOMPARE(Listing().Cell(0, 0), QStringLiteral("Velo"));
        QCOMPARE(Listing().Cell(3, 0), QStringLiteral("V(x)"));
        QCOMPARE(Listing().Cell(5, 0), QStringLiteral("W(z)"));
        QCOMPARE(Listing().Cell(3, 1), Shown(World().V[1]));
        QCOMPARE(Grid()->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("U(y)"));
        QTest::keyClick(Dlg.get(), Qt::Key_Escape);
        QVERIFY(!Dlg->isVisible());

        // The mode belongs to the dialog object and survives closing, unlike the selected slot. A
        // second double click switches back, so column 3 of slot 48 shows V first and X after it.
        Open();
        QCOMPARE(Listing().Cell(0, 0), QStringLiteral("Velo"));
        QCOMPARE(Listing().Cell(3, 48), Shown(World().V[48]));
        DoubleClickCell(5, 2);
        QCOMPARE(Listing().Cell(0, 0), QStringLiteral("Gravons"));
        QCOMPARE(Listing().Cell(3, 48), Shown(World().X[48]));
    }

    // A long number starts at its cell's left and is cut at its right edge.
    void gridCellsShowTheLeadingCharacters()
    {
        // One third has no short decimal form, so its text is wider than the column. It is set
        // before opening because the grid takes its texts from the world when the dialog is shown.
        World().X[1] = 1.0L / 3.0L;
        Open();
        const auto [first, last] = InkColumns(*Grid(), 3, 0);
        QVERIFY2(first >= 0 && first <= 4, qPrintable(QString::number(first)));
        // Ink has to begin within the first five pixels and reach the last few before the right
        // edge. Centred or right-aligned overlong text, or a cell left partly empty, would miss
        // one of the two limits.
        QVERIFY2(last >= Grid()->columnWidth(3) - 6, qPrintable(QString::number(last)));
    }

    // The slot numbers and the header row are headers: clicks on a slot
    // number or on a cell change nothing of how they look.
    void slotNumbersAndHeadersStayAsTheyAre()
    {
        Open();
        const QImage before = HeaderCellsPicture(*Grid());
        ClickCell(2, 0);
        // Column 0 is no selectable cell: after the click on row 2 the editor still shows slot 1.
        // The next click, on column 2 of row 3, does select.
        QCOMPARE(Label("NumberOfUlvo")->text(), QStringLiteral("1"));
        ClickCell(3, 2);
        QCOMPARE(Label("NumberOfUlvo")->text(), QStringLiteral("3"));
        QVERIFY(HeaderCellsPicture(*Grid()) == before);
    }

    void formulasShowWhole_data()
    {
        QTest::addColumn<QByteArray>("formula");
        for (const char* name : { "PotentialVe", "PotentialVp", "PotentialVse", "PotentialVsp" })
            row(name, QByteArray(name));
    }

    // Each formula shows in its designed place as the same text drawn
    // without a width limit does: nothing is cut off.
    void formulasShowWhole()
    {
        QFETCH(QByteArray, formula);
        Open();
        QLabel& label = *Label(formula);
        // The width is compared with itself, so this line fixes only the height at 16. The width
        // may vary by a few pixels and is checked on the next line.
        QCOMPARE(label.size(), QSize(label.width(), 16));
        QVERIFY(label.width() >= 190 && label.width() <= 194);
        QLabel whole(label.text());
        // Font, palette and a filled background are matched so that the two pictures differ only
        // in the room given to the text. A clipped formula would then end at an earlier ink column
        // than the free one.
        whole.setFont(label.font());
        whole.setPalette(label.palette());
        whole.setAutoFillBackground(true);
        whole.adjustSize();
        const QImage shown = label.grab().toImage();
        const QImage unlimited = whole.grab().toImage();
        QCOMPARE(InkColumns(shown, shown.rect()), InkColumns(unlimited, unlimited.rect()));
    }

    void onlyNumberCharactersCanBeTyped_data()
    {
        QTest::addColumn<QByteArray>("edit");
        for (const char* name : { "EditA", "EditB", "EditX", "EditY", "EditZ", "EditV", "EditU",
                 "EditW", "EditDT", "EditAnn" })
            row(name, QByteArray(name));
    }

    void onlyNumberCharactersCanBeTyped()
    {
        QFETCH(QByteArray, edit);
        Open();
        QLineEdit* e = Edit(edit);
        e->setFocus();
        e->setText(QStringLiteral("5"));
        QTest::keyClicks(e, QStringLiteral("a E+"));
        // Letters, the space, E and the plus sign are all dropped, so an exponent cannot be typed.
        // Tests that need other texts use setText, which does not go through the keyboard.
        QCOMPARE(e->text(), QStringLiteral("5"));
        QVERIFY(Dlg->isVisible());
        QTest::keyClicks(e, QStringLiteral("1,-."));
        QTest::keyClick(e, Qt::Key_Backspace);
        // The trace shows that the point is accepted and that Backspace works: 5 becomes 51,-. and
        // loses its last character. Had the point been refused, Backspace would have taken the
        // minus and left 51,.
        QCOMPARE(e->text(), QStringLiteral("51,-"));
    }

    void okWithTheSaveDialogCancelledKeepsDt()
    {
        Open();
        Edit("EditDT")->setText(LocalNumber("0.5"));
        // No answer is queued, which the script treats as a cancelled save dialog. OK still closes
        // the dialog as accepted, but it stores nothing, since the time step is taken over only
        // after a file name has been given.
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
        QVERIFY(!Dlg->isVisible());
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));
        QCOMPARE(World().Dt, 0.01L);
        QVERIFY(Script->Errors.isEmpty());
        QVERIFY(!QFile::exists(State->Document.StartFilePath));
    }

    void okSavesAndHandsTheSetOver()
    {
        Open();
        // Makes the working copy of the absent slot 3 differ from its X of 16.25. If OK handed
        // over every slot, the 42 would be overwritten.
        World().NewX[3] = 42.0L;
        ClickCell(17, 2);
        Edit("EditX")->setText(QStringLiteral("6"));
        // OK does not store the slot edits by itself, so the new X has to be submitted first to
        // end up in the file.
        QTest::mouseClick(Button("Submit"), Qt::LeftButton);
        Edit("EditDT")->setText(LocalNumber("0.5"));
        Edit("EditAnn")->setText(LocalNumber("0.03"));
        Box("YesAnn")->setChecked(true);
        const QString path = InFolder("new.ulv");
        Script->SaveAnswers << path;
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
        QVERIFY(Script->Errors.isEmpty());
        QVERIFY(!Dlg->isVisible());
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));

        const TGravonWorld saved = ReadBack(path);
        QCOMPARE(saved.Dt, 0.5L);
        QCOMPARE(saved.AnnDistance, 0.03L);
        QVERIFY(saved.AnnEnabled);
        QCOMPARE(saved.X[17], 6.0L);
        QCOMPARE(State->Document.CurrentFileName, path);
        QCOMPARE(State->Document.StartName, path);
        QCOMPARE(ReadStartName(QFile::encodeName(State->Document.StartFilePath).toStdString()),
            std::optional<std::string>(QFile::encodeName(path).toStdString()));
        // Present slots take over their saved values, absent ones keep theirs.
        QCOMPARE(World().NewX[17], 6.0L);
        QCOMPARE(World().FigureX[17], 6.0L);
        QCOMPARE(World().NewX[3], 42.0L);
    }

    void okWithABadDistanceStillClosesWithOk()
    {
        Open();
        Edit("EditDT")->setText(LocalNumber("0.5"));
        Edit("EditAnn")->setText(QStringLiteral(","));
        const QString path = InFolder("new.ulv");
        Script->SaveAnswers << path;
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
        const QString error = QStringLiteral("',' is not a valid floating point value.");
        QCOMPARE(Script->Errors, QStringList { error });
        QVERIFY(!Dlg->isVisible());
        QCOMPARE(Dlg->result(), int(QDialog::Accepted));
        // The time step is stored before the distance is read, so it keeps the new 0.5 while the
        // distance stays at 0.02. The error comes before any writing: no file appears and the
        // current name does not change.
        QCOMPARE(World().Dt, 0.5L);
        QCOMPARE(World().AnnDistance, 0.02L);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(State->Document.CurrentFileName, InFolder("pair.ulv"));
    }

    void saveAsStoresTheAnnihilationBox_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("ticked");
        row("ticked, was off", false, true);
        row("unticked, was on", true, false);
    }

    void saveAsStoresTheAnnihilationBox()
    {
        QFETCH(bool, before);
        QFETCH(bool, ticked);
        World().AnnEnabled = before;
        Open();
        QCOMPARE(Box("YesAnn")->isChecked(), before);
        QTest::mouseClick(Box("YesAnn"), Qt::LeftButton);
        QCOMPARE(Box("YesAnn")->isChecked(), ticked);
        // Leaving slot 1 beforehand is what gives the later check its force; otherwise the dialog
        // would show slot 1 even if Save As had not reset it.
        ClickCell(17, 2);
        const QString path = InFolder("copy.ulv");
        Script->SaveAnswers << path;
        QTest::mouseClick(Button("Saveas"), Qt::LeftButton);
        QVERIFY(Script->Errors.isEmpty());
        QCOMPARE(ReadBack(path).AnnEnabled, ticked);
        QCOMPARE(World().AnnEnabled, ticked);
        // The dialog stays, shows the name in use again and slot 1; the
        // names and the start file are left alone.
        QVERIFY(Dlg->isVisible());
        QCOMPARE(Edit("EditFileName")->text(), InFolder("pair.ulv"));
        ExpectSlotShown(1);
        QCOMPARE(State->Document.CurrentFileName, InFolder("pair.ulv"));
        QVERIFY(!QFile::exists(State->Document.StartFilePath));
    }

    void saveAsCancelledKeepsWhatWasTyped()
    {
        Open();
        ClickCell(17, 2);
        Edit("EditX")->setText(QStringLiteral("123"));
        // Without a queued answer the save is cancelled, and the return to slot 1 that follows a
        // completed Save As must not happen, or the typed 123 would be lost.
        QTest::mouseClick(Button("Saveas"), Qt::LeftButton);
        QCOMPARE(Label("NumberOfUlvo")->text(), QStringLiteral("17"));
        QCOMPARE(Edit("EditX")->text(), QStringLiteral("123"));
        QVERIFY(Dlg->isVisible());
    }

    void keysPressTheRightButton_data()
    {
        QTest::addColumn<QByteArray>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("saved");
        const int enter = Qt::Key_Return, escape = Qt::Key_Escape;
        const int ok = QDialog::Accepted, cancel = QDialog::Rejected;
        // OK and Save As both take the save dialog's answer.
        row("Enter in an edit", QByteArray("EditA"), enter, false, ok, false, true);
        row("Enter on a check box", QByteArray("YesAnn"), enter, false, ok, false, true);
        row("Enter in the grid", QByteArray("DaonsTable"), enter, false, ok, false, true);
        row("Enter on Yes", QByteArray("Submit"), enter, true, cancel, true, false);
        row("Enter on Save As", QByteArray("Saveas"), enter, true, cancel, false, true);
        row("Enter on Cancel", QByteArray("CancelBtn"), enter, false, cancel, false, false);
        row("Escape in an edit", QByteArray("EditA"), escape, false, cancel, false, false);
        row("Escape in the grid", QByteArray("DaonsTable"), escape, false, cancel, false, false);
    }

    void keysPressTheRightButton()
    {
        QFETCH(QByteArray, focus);
        QFETCH(int, key);
        QFETCH(bool, open);
        QFETCH(int, result);
        QFETCH(bool, stored);
        QFETCH(bool, saved);
        QWidget* target = Named<QWidget>(Dlg.get(), focus);
        Open();
        Dlg->activateWindow();
        // Keyboard focus exists only in the active window, so without this wait the focus check
        // further down could fail on a slow desktop.
        QVERIFY(QTest::qWaitForWindowActive(Dlg.get()));
        Edit("EditA")->setText(QStringLiteral("8"));
        const QString path = InFolder("enter.ulv");
        // An answer is queued for every row, also for keys that should not save. A key that
        // wrongly reached OK or Save As would then leave a file behind and be noticed.
        Script->SaveAnswers << path;
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(Script->Errors.isEmpty());
        QCOMPARE(Dlg->isVisible(), open);
        if (!open) QCOMPARE(Dlg->result(), result);
        // A[1] starts at 1.5, so it equals 8 only if Yes took over the typed text.
        QCOMPARE(World().A[1] == 8.0L, stored);
        QCOMPARE(QFile::exists(path), saved);
    }

    void execEndsWithTheButtonsResult_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("result");
        row("OK", true, int(QDialog::Accepted));
        row("Cancel", false, int(QDialog::Rejected));
    }

    // As File > New shows it; the values stored with Yes stay either way.
    void execEndsWithTheButtonsResult()
    {
        QFETCH(bool, ok);
        QFETCH(int, result);
        // Has to be scheduled before exec, which blocks until the dialog closes; the zero timer
        // fires once its event loop runs. Tying it to the dialog also drops the call if the dialog
        // is destroyed first.
        QTimer::singleShot(0, Dlg.get(), [this, ok] {
            Edit("EditA")->setText(QStringLiteral("8"));
            QTest::mouseClick(Button("Submit"), Qt::LeftButton);
            QTest::mouseClick(Button(ok ? "OKBtn" : "CancelBtn"), Qt::LeftButton);
        });
        QCOMPARE(Dlg->exec(), result);
        // Holds for both rows: Cancel does not roll back what Yes stored, and OK ends as accepted
        // even though no file name is queued for its save dialog.
        QCOMPARE(World().A[1], 8.0L);
        QVERIFY(Script->Errors.isEmpty());
    }
};

QTEST_MAIN(EditDlgTest)
#include "EditDlgTest.moc"
