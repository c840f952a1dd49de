#include "AboutBox.h"
#include "ui_AboutBox.h"

#include "DesignFonts.h"
#include "ProgramResources.h"
#include "Version.h"
#include "WindowPlacing.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <utility>

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , Form(std::make_unique<Ui::TAboutBox>())
{
    UseProgramResources();
    UseDesignFonts();
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    Form->setupUi(this);
    Form->Version->setText(QStringLiteral("Version " KESTROVANE_VERSION));

    // The design gives these fonts in pixels, which Designer cannot hold;
    // the colours are in the form. Each label takes the size of its text.
    const std::pair<QLabel*, QFont> labels[] = {
        { Form->ProductName, PixelFont(QStringLiteral("MS Serif"), 24) },
        { Form->Version, font() },
        { Form->Purpose, PixelFont(QStringLiteral("MS Sans Serif"), 13, true) },
        { Form->Kind, PixelFont(QStringLiteral("Comic Sans MS"), 13) },
        { Form->Precision, PixelFont(QStringLiteral("MS Sans Serif"), 11, true) },
        { Form->Display, font() },
    };
    for (const auto& [label, labelFont] : labels) {
        label->setFont(labelFont);
        label->adjustSize();
    }

    connect(Form->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox() = default;

// Both show and hide come through here; a box already on screen keeps its place.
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
