#include "EditDlg.h"

#include "Colours.h"
#include "DesignFonts.h"
#include "Dialogs.h"
#include "Errors.h"
#include "GravonFile.h"
#include "LocalPaths.h"
#include "NumberFormat.h"
#include "NumericKeyFilter.h"
#include "TextFiles.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int ClientWidth = 787;
constexpr int ClientHeight = 449;
constexpr int GridColumnWidth = 60;
constexpr int GridRowHeight = 18;

std::string Separator()
{
    return QLocale::system().decimalPoint().toStdString();
}

QString Shown(long double value)
{
    return QString::fromStdString(FormatGeneral(value, Separator()));
}

long double Parsed(const QLineEdit* edit)
{
    return ParseReal(edit->text().toStdString(), Separator());
}

QFont PixelFont(const QFont& base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void SetColors(QWidget* w, QPalette::ColorRole role, const QColor& text)
{
    QPalette palette = w->palette();
    palette.setColor(role, text);
    w->setPalette(palette);
}

} // namespace

TEditDlg::TEditDlg(TProgramState& state, QWidget* parent)
    : QDialog(parent), State(state), World(state.World), Document(state.Document)
{
    UseDesignFonts();
    setWindowTitle(QStringLiteral(" Editing of gravon's values"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(ClientWidth, ClientHeight);

    CreateControls();
    ConnectHandlers();
}

// The designed sizes fit a narrower font than most systems have. Where
// there is room, a label grows to its caption; the formulas, which have
// the slot's fields beside them, are condensed to their designed width,
// or made smaller where the face has no condensed form.
void TEditDlg::CreateControls()
{
    auto label = [this](const QString& caption, int left, int top) {
        auto* l = new QLabel(caption, this);
        l->move(left, top);
        l->adjustSize();
        return l;
    };
    auto atLeast = [](QWidget* w, int width, int height) {
        w->resize(std::max(width, w->sizeHint().width()), height);
    };
    auto heading = [&](const QString& caption, int left, int top) {
        QLabel* l = label(caption, left, top);
        l->setFont(PixelFont(font(), 13));
        SetColors(l, QPalette::WindowText, Navy);
        l->adjustSize();
        return l;
    };
    // Blue on aqua; the blanks after some captions pad the background.
    auto aqua = [&](const QString& caption, int left, int top) {
        QLabel* l = label(caption, left, top);
        l->setFont(PixelFont(font(), 13));
        l->setAutoFillBackground(true);
        SetColors(l, QPalette::WindowText, Blue);
        SetColors(l, QPalette::Window, Aqua);
        return l;
    };
    auto formula = [&](const QString& caption, int left, int top, int width) {
        QLabel* l = aqua(caption, left, top);
        QFont f = l->font();
        const QString text = caption.trimmed();
        auto fits = [&] { return QFontMetrics(f).horizontalAdvance(text) + 2 <= width; };
        for (int stretch = 95; !fits() && stretch >= 75; stretch -= 5)
            f.setStretch(stretch);
        while (!fits() && f.pixelSize() > 9)
            f.setPixelSize(f.pixelSize() - 1);
        l->setFont(f);
        l->resize(width, 16);
        return l;
    };
    auto edit = [this](const QString& text, int left, int top) {
        auto* e = new QLineEdit(text, this);
        e->setGeometry(left, top, 121, 21);
        return e;
    };
    auto checkBox = [&](const QString& caption, int left, int top, int width) {
        auto* c = new QCheckBox(caption, this);
        c->move(left, top);
        atLeast(c, width, 17);
        return c;
    };
    auto button = [this](const QString& caption, int left, int top, int height) {
        auto* b = new QPushButton(caption, this);
        b->setGeometry(left, top, 75, height);
        return b;
    };

    LGlob = heading(QStringLiteral("Global parametrs"), 48, 8);
    atLeast(LGlob, 104, 16);
    label(QStringLiteral("Differential of time"), 40, 32);
    QLabel* dtLabel = label(QStringLiteral("dt ="), 16, 53);
    dtLabel->setFont(PixelFont(font(), 13));
    dtLabel->adjustSize();
    // Its end stays clear of the field it names.
    dtLabel->move(std::min(16, 38 - dtLabel->width()), 53);
    EditDT = edit(QStringLiteral("0,01"), 40, 48);
    label(QStringLiteral("Annigilation"), 40, 80);
    EditAnn = edit(QStringLiteral("0,01"), 40, 96);
    YesAnn = checkBox(QStringLiteral("Yes Annigilation"), 40, 128, 113);

    const QString blank(u' ');
    PotentialVe = formula(QStringLiteral("Ve=A*(1-exp(-B/x))") + blank.repeated(26), 0, 200, 190);
    PotentialVp = formula(QStringLiteral("Vp=A*(1-x^(B/x))") + blank.repeated(31), 0, 224, 192);
    PotentialVse = formula(QStringLiteral("Vse=A*(1-exp(-B/(x+C*sin(D*x))))"), 0, 248, 194);
    PotentialVsp = formula(
        QStringLiteral("Vsp=A*(1-x^(B/(x+C*sin(D*x))))") + blank.repeated(4), 0, 272, 193);
    atLeast(aqua(QStringLiteral("Parameter C = 1.924"), 40, 304), 119, 16);
    atLeast(aqua(QStringLiteral("Parameter D = 2.25"), 40, 328), 113, 16);

    heading(QStringLiteral("Gravon"), 224, 8);
    NumberOfUlvo = label(QStringLiteral("1"), 272, 5);
    NumberOfUlvo->setFont(PixelFont(font(), 16, true));
    NumberOfUlvo->resize(11, 20);

    // A slot value's field, its label 8 pixels lower at the left.
    auto slotField = [&](const char* caption, int top) {
        label(QString::fromLatin1(caption), 200, top + 8);
        return edit(QStringLiteral("0"), 224, top);
    };
    label(QStringLiteral("Parametrs"), 224, 32);
    EditA = slotField("A =", 48);
    EditB = slotField("B =", 80);
    label(QStringLiteral("Coordinats"), 224, 112);
    EditX = slotField("X =", 128);
    EditY = slotField("Y =", 160);
    EditZ = slotField("Z =", 192);
    label(QStringLiteral("VeloCity"), 224, 224);
    EditV = slotField("V =", 240);
    EditU = slotField("U =", 272);
    EditW = slotField("W =", 304);
    DaoTrue = checkBox(QStringLiteral("There is Gravon"), 224, 344, 97);

    Submit = button(QStringLiteral("&Yes"), 200, 371, 25);
    Submit->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    Saveas = button(QStringLiteral("Save As"), 280, 371, 25);

    Listing = new TGravonTableModel(this);
    DaonsTable = new QTableView(this);
    DaonsTable->setModel(Listing);
    DaonsTable->setGeometry(386, 2, 397, 399);
    SetUpStringGrid(DaonsTable, GridColumnWidth, GridRowHeight);
    DaonsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    DaonsTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DaonsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DaonsTable->viewport()->installEventFilter(this);
    DaonsTable->horizontalHeader()->viewport()->installEventFilter(this);

    heading(QStringLiteral("FileName"), 16, 400);
    EditFileName = new QLineEdit(QStringLiteral("EditFileName"), this);
    EditFileName->setGeometry(8, 419, 593, 24);
    EditFileName->setFont(PixelFont(font(), 13, true));
    SetColors(EditFileName, QPalette::Text, Blue);

    OKBtn = button(QStringLiteral("OK"), 623, 418, 26);
    OKBtn->setDefault(true);
    CancelBtn = button(QStringLiteral("Cancel"), 703, 418, 26);

    KeyFilter = new TNumericKeyFilter(this);
    for (QLineEdit* e : {EditA, EditB, EditX, EditY, EditZ, EditV, EditU, EditW, EditDT, EditAnn})
        KeyFilter->InstallOn(e);
}

void TEditDlg::ConnectHandlers()
{
    auto guard = [this](void (TEditDlg::*handler)()) {
        return [this, handler] { Guarded(this, [&] { (this->*handler)(); }); };
    };
    connect(Submit, &QPushButton::clicked, this, guard(&TEditDlg::SubmitClick));
    connect(Saveas, &QPushButton::clicked, this, guard(&TEditDlg::SaveasClick));
    // OK closes with OK also when its save dialog was cancelled or a step
    // failed; the error box comes first.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        Guarded(this, [this] { OKBtnClick(); });
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Clicking a cell, also the one already selected, and moving with the
    // keys select it.
    auto select = [this](const QModelIndex& index) {
        if (index.isValid() && index.column() > 0)
            Guarded(this, [&] { DaonsTableSelectCell(index.column(), index.row() + 1); });
    };
    connect(DaonsTable->selectionModel(), &QItemSelectionModel::currentChanged, this, select);
    connect(DaonsTable, &QTableView::pressed, this, select);
}

// Everything shown comes from the world when the dialog opens, and never
// at a mere repaint, which would throw away what was typed.
void TEditDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    CenterOnScreen(this);
    Guarded(this, [this] { RefreshFromWorld(); });
}

bool TEditDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == DaonsTable->viewport()
            || watched == DaonsTable->horizontalHeader()->viewport()))
        Guarded(this, [this] { DaonsTableDblClick(); });
    return QDialog::eventFilter(watched, event);
}

void TEditDlg::RefreshFromWorld()
{
    EditFileName->setText(Document.CurrentFileName);
    ShowSlot(1);
    ShowFieldText(EditDT, Shown(World.Dt));
    ShowFieldText(EditAnn, Shown(World.AnnDistance));
    YesAnn->setChecked(World.AnnEnabled);
    FillEditGrid();
}

void TEditDlg::FillEditGrid()
{
    const bool v = EditListVelocities;
    const TGravonTableModel::THeaderRow header = {
        v ? QStringLiteral("Velo") : QStringLiteral("Gravons"),
        QStringLiteral("A"), QStringLiteral("B"),
        v ? QStringLiteral("V(x)") : QStringLiteral("X"),
        v ? QStringLiteral("U(y)") : QStringLiteral("Y"),
        v ? QStringLiteral("W(z)") : QStringLiteral("Z")};
    Listing->Fill(header, World, v);
    Listing->Publish();
}

std::array<TEditDlg::TSlotField, 8> TEditDlg::SlotFields() const
{
    return {{{EditA, &TGravonWorld::A}, {EditB, &TGravonWorld::B}, {EditX, &TGravonWorld::X},
        {EditY, &TGravonWorld::Y}, {EditZ, &TGravonWorld::Z}, {EditV, &TGravonWorld::V},
        {EditU, &TGravonWorld::U}, {EditW, &TGravonWorld::W}}};
}

void TEditDlg::ShowSlot(int k)
{
    NumberOfUlvo->setText(QString::number(k));
    // The designed size fits one digit; the label grows with its caption.
    NumberOfUlvo->resize(std::max(11, NumberOfUlvo->sizeHint().width()), 20);
    for (const auto& [edit, values] : SlotFields())
        ShowFieldText(edit, Shown((World.*values)[static_cast<std::size_t>(k)]));
    DaoTrue->setChecked(World.Present[static_cast<std::size_t>(k)]);
}

void TEditDlg::DaonsTableSelectCell(int, int row)
{
    if (row >= 1 && row <= MaxGravonCount)
        ShowSlot(row);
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
    const int n = NumberOfUlvo->text().toInt(&ok);
    if (!ok || n < 1 || n > MaxGravonCount)
        throw TConvertError("'" + NumberOfUlvo->text().toStdString() + "' is not a valid slot");
    const auto k = static_cast<std::size_t>(n);
    for (const auto& [edit, values] : SlotFields())
        (World.*values)[k] = Parsed(edit);
    World.Present[k] = DaoTrue->isChecked();
    FillEditGrid();
}

void TEditDlg::TakeRunParameters()
{
    World.Dt = Parsed(EditDT);
    World.AnnDistance = Parsed(EditAnn);
    World.AnnEnabled = YesAnn->isChecked();
}

void TEditDlg::WriteWorldTo(const QString& fileName)
{
    WriteGravonFile(LocalPath(fileName), RecordFromWorld(World));
}

// Saves a copy and stays open; the names in use and the start file stay.
void TEditDlg::SaveasClick()
{
    const QString name = Dialogs().ChooseSaveFile(this);
    if (name.isEmpty())
        return;
    EditFileName->setText(name);
    TakeRunParameters();
    WriteWorldTo(name);
    RefreshFromWorld();
}

void TEditDlg::OKBtnClick()
{
    setResult(QDialog::Accepted);
    const QString name = Dialogs().ChooseSaveFile(this);
    if (name.isEmpty())
        return;
    TakeRunParameters();
    WriteWorldTo(name);
    Document.CurrentFileName = name;
    Document.StartName = Document.CurrentFileName;
    WriteStartFile(LocalPath(Document.StartFilePath), LocalPath(Document.StartName));
    // The run and the view start from the edited slots.
    for (int k = 1; k <= MaxGravonCount; ++k) {
        if (World.Present[static_cast<std::size_t>(k)])
            SyncSlotCopies(World, k);
    }
}
