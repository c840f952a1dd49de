#include "EditDlg.h"
#include "ui_EditDlg.h"

#include "DesignFonts.h"
#include "Dialogs.h"
#include "DocumentCommands.h"
#include "Errors.h"
#include "GravonFile.h"
#include "GuardedHandler.h"
#include "LocalPaths.h"
#include "NumberFields.h"
#include "StringGrids.h"
#include "WindowPlacing.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int GridColumnWidth = 60;
constexpr int GridRowHeight = 18;

} // namespace

TEditDlg::TEditDlg(TProgramState& state, QWidget* parent)
    : QDialog(parent)
    , World(state.World)
    , Document(state.Document)
    , Form(std::make_unique<Ui::TEditDlg>())
{
    UseDesignFonts();
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowFont());
    Form->setupUi(this);
    FitToFonts();

    Listing = new TGravonTableModel(this);
    Form->DaonsTable->setModel(Listing);
    SetUpStringGrid(Form->DaonsTable, GridColumnWidth, GridRowHeight);
    for (QLineEdit* e : { Form->EditA, Form->EditB, Form->EditX, Form->EditY, Form->EditZ,
             Form->EditV, Form->EditU, Form->EditW, Form->EditDT, Form->EditAnn })
        AcceptNumbersOnly(e);
    Form->Submit->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ConnectHandlers();
}

TEditDlg::~TEditDlg() = default;

// The designed sizes fit a narrower font than most systems have. Where
// there is room, a label grows to its caption; the formulas, which have
// the slot's fields beside them, are condensed to their designed width,
// or made smaller where the face has no condensed form. The design gives
// these fonts in pixels, which Designer cannot hold; the colours are in
// the form.
void TEditDlg::FitToFonts()
{
    const QFont large = PixelFont(font(), 13);
    QLabel* const formulas[]
        = { Form->PotentialVe, Form->PotentialVp, Form->PotentialVse, Form->PotentialVsp };
    for (QLabel* l :
        { Form->LGlob, Form->GravonHeading, Form->FileNameHeading, Form->DtLabel, formulas[0],
            formulas[1], formulas[2], formulas[3], Form->ParameterC, Form->ParameterD })
        l->setFont(large);
    Form->NumberOfUlvo->setFont(PixelFont(font(), 16, true));
    Form->EditFileName->setFont(PixelFont(font(), 13, true));
    for (QLabel* l : formulas) {
        QFont f = l->font();
        const QString text = l->text().trimmed();
        auto fits = [&] { return QFontMetrics(f).horizontalAdvance(text) + 2 <= l->width(); };
        for (int stretch = 95; !fits() && stretch >= 75; stretch -= 5)
            f.setStretch(stretch);
        while (!fits() && f.pixelSize() > 9)
            f.setPixelSize(f.pixelSize() - 1);
        l->setFont(f);
    }
    // At least the designed width.
    for (QWidget* w : std::initializer_list<QWidget*> {
             Form->LGlob, Form->YesAnn, Form->DaoTrue, Form->ParameterC, Form->ParameterD })
        w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
    // The other captions take the size of their text.
    for (QLabel* l : { Form->DtCaption, Form->DtLabel, Form->AnnCaption, Form->GravonHeading,
             Form->ParametrsHeading, Form->ALabel, Form->BLabel, Form->CoordinatsHeading,
             Form->XLabel, Form->YLabel, Form->ZLabel, Form->VeloCityHeading, Form->VLabel,
             Form->ULabel, Form->WLabel, Form->FileNameHeading })
        l->adjustSize();
    // Its end stays clear of the field it names.
    Form->DtLabel->move(std::min(16, 38 - Form->DtLabel->width()), 53);
}

void TEditDlg::ConnectHandlers()
{
    connect(
        Form->Submit, &QPushButton::clicked, this, GuardedHandler(this, &TEditDlg::SubmitClick));
    connect(
        Form->Saveas, &QPushButton::clicked, this, GuardedHandler(this, &TEditDlg::SaveasClick));
    // OK closes with OK also when its save dialog was cancelled or a step
    // failed; the error box comes first.
    connect(Form->OKBtn, &QPushButton::clicked, this, [this] {
        Guarded(this, [this] { OKBtnClick(); });
        accept();
    });
    connect(Form->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Clicking a cell, also the one already selected, and moving with the
    // keys select it.
    auto select = [this](const QModelIndex& index) {
        if (index.isValid() && index.column() > 0)
            Guarded(this, [&] { DaonsTableSelectCell(index.column(), index.row() + 1); });
    };
    connect(Form->DaonsTable->selectionModel(), &QItemSelectionModel::currentChanged, this, select);
    connect(Form->DaonsTable, &QTableView::pressed, this, select);
    OnDoubleClick(Form->DaonsTable, GuardedHandler(this, &TEditDlg::DaonsTableDblClick));
}

// Everything shown comes from the world when the dialog opens, and never
// at a mere repaint, which would throw away what was typed.
void TEditDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    CenterOnScreen(this);
    Guarded(this, [this] { RefreshFromWorld(); });
}

void TEditDlg::RefreshFromWorld()
{
    Form->EditFileName->setText(Document.CurrentFileName);
    ShowSlot(1);
    ShowNumber(Form->EditDT, World.Dt);
    ShowNumber(Form->EditAnn, World.AnnDistance);
    Form->YesAnn->setChecked(World.AnnEnabled);
    FillEditGrid();
}

void TEditDlg::FillEditGrid()
{
    const bool v = EditListVelocities;
    const TGravonTableModel::THeaderRow header
        = { v ? QStringLiteral("Velo") : QStringLiteral("Gravons"), QStringLiteral("A"),
              QStringLiteral("B"), v ? QStringLiteral("V(x)") : QStringLiteral("X"),
              v ? QStringLiteral("U(y)") : QStringLiteral("Y"),
              v ? QStringLiteral("W(z)") : QStringLiteral("Z") };
    Listing->Fill(header, World, v);
    Listing->Publish();
}

std::array<TEditDlg::TSlotField, 8> TEditDlg::SlotFields() const
{
    return { { { Form->EditA, &TGravonWorld::A }, { Form->EditB, &TGravonWorld::B },
        { Form->EditX, &TGravonWorld::X }, { Form->EditY, &TGravonWorld::Y },
        { Form->EditZ, &TGravonWorld::Z }, { Form->EditV, &TGravonWorld::V },
        { Form->EditU, &TGravonWorld::U }, { Form->EditW, &TGravonWorld::W } } };
}

void TEditDlg::ShowSlot(int k)
{
    Form->NumberOfUlvo->setText(QString::number(k));
    // The designed size fits one digit; the label grows with its caption.
    Form->NumberOfUlvo->resize(std::max(11, Form->NumberOfUlvo->sizeHint().width()), 20);
    for (const auto& [edit, values] : SlotFields())
        ShowNumber(edit, (World.*values)[static_cast<std::size_t>(k)]);
    Form->DaoTrue->setChecked(World.Present[static_cast<std::size_t>(k)]);
}

void TEditDlg::DaonsTableSelectCell(int, int row)
{
    if (row >= 1 && row <= MaxGravonCount) ShowSlot(row);
}

void TEditDlg::DaonsTableDblClick()
{
    EditListVelocities = !EditListVelocities;
    FillEditGrid();
}

// Each value is stored as soon as it is read, so a bad one keeps the
// values before it.
void TEditDlg::SubmitClick()
{
    bool ok = false;
    const int n = Form->NumberOfUlvo->text().toInt(&ok);
    if (!ok || n < 1 || n > MaxGravonCount)
        throw TConvertError(
            "'" + Form->NumberOfUlvo->text().toStdString() + "' is not a valid slot");
    const auto k = static_cast<std::size_t>(n);
    for (const auto& [edit, values] : SlotFields())
        (World.*values)[k] = FieldNumber(edit);
    World.Present[k] = Form->DaoTrue->isChecked();
    FillEditGrid();
}

void TEditDlg::TakeRunParameters()
{
    World.Dt = FieldNumber(Form->EditDT);
    World.AnnDistance = FieldNumber(Form->EditAnn);
    World.AnnEnabled = Form->YesAnn->isChecked();
}

void TEditDlg::WriteWorldTo(const QString& fileName)
{
    WriteGravonFile(LocalPath(fileName), RecordFromWorld(World));
}

// Saves a copy and stays open; the names in use and the start file stay.
void TEditDlg::SaveasClick()
{
    const QString name = Dialogs().ChooseSaveFile(this);
    if (name.isEmpty()) return;
    Form->EditFileName->setText(name);
    TakeRunParameters();
    WriteWorldTo(name);
    RefreshFromWorld();
}

void TEditDlg::OKBtnClick()
{
    setResult(QDialog::Accepted);
    const QString name = Dialogs().ChooseSaveFile(this);
    if (name.isEmpty()) return;
    TakeRunParameters();
    WriteWorldTo(name);
    Document.CurrentFileName = name;
    RememberAsStartSet(Document);
    // The run and the view start from the edited slots.
    for (int k = 1; k <= MaxGravonCount; ++k) {
        if (World.Present[static_cast<std::size_t>(k)]) SyncSlotCopies(World, k);
    }
}
