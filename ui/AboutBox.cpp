#include "AboutBox.h"

#include "DesignFonts.h"
#include "Version.h"
#include "Widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

namespace {

constexpr int ClientWidth = 343;
constexpr int ClientHeight = 222;

// A panel with a lowered outer and a raised inner bevel.
class TBevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

QFont PixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A label that takes the size of its text, as the design's labels do.
QLabel* TextLabel(
    QWidget* parent, const QString& text, int left, int top, const QFont& font, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLabel* PictureLabel(QWidget* parent, const QString& resource, bool stretched)
{
    auto* label = new QLabel(parent);
    label->setGeometry(0, 0, 33, 33);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setScaledContents(stretched);
    label->setPixmap(QPixmap(resource));
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    UseProgramResources();
    UseDesignFonts();
    setWindowTitle(QStringLiteral("About"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(ClientWidth, ClientHeight);

    Panel1 = new TBevelPanel(this);
    Panel1->setGeometry(8, 8, 329, 169);

    Image1 = PictureLabel(Panel1, QStringLiteral(":/kestrovane/pointcloud.png"), false);
    Image1->move(16, 16);
    ProgramIcon = PictureLabel(Panel1, QStringLiteral(":/kestrovane/kestrovane.png"), true);
    ProgramIcon->move(280, 16);

    const QColor black(0, 0, 0);
    ProductName = TextLabel(Panel1, QStringLiteral("The Kestrovane"), 91, 16,
        PixelFont(QStringLiteral("MS Serif"), 24), QColor(255, 0, 0));
    Version
        = TextLabel(Panel1, QStringLiteral("Version " KESTROVANE_VERSION), 136, 48, font(), black);
    Purpose = TextLabel(Panel1, QStringLiteral("Gravons in 3D"), 104, 72,
        PixelFont(QStringLiteral("MS Sans Serif"), 13, true), QColor(128, 0, 0));
    Purpose->setToolTip(
        QStringLiteral("Up to 48 point particles moving under a pairwise radial law"));
    Kind = TextLabel(Panel1, QStringLiteral("Simulator"), 135, 96,
        PixelFont(QStringLiteral("Comic Sans MS"), 13), QColor(0, 0, 128));
    Precision = TextLabel(Panel1, QStringLiteral("80-bit extended reals"), 96, 120,
        PixelFont(QStringLiteral("MS Sans Serif"), 11, true), QColor(0, 0, 255));
    Display = TextLabel(Panel1, QStringLiteral("Point clouds"), 128, 144, font(), black);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(135, 188, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::setVisible(bool visible)
{
    // Centred on the screen rather than over the main window.
    if (visible && !isVisible()) CenterOnScreen(this);
    QDialog::setVisible(visible);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // Only OK, Enter and the close box close the box.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
