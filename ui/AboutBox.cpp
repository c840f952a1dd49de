/*
 * Sets the fonts, builds the form on top of them and then styles its labels from one table, all in
 * the constructor. Later showings pass through setVisible, which places the box before Qt displays
 * it. OK ends in accept, while the cancel key is consumed before QDialog could reject.
 */
#include "AboutBox.h"
#include "ui_AboutBox.h"

#include "Colours.h"
#include "FormSupport.h"
#include "Version.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , Form(std::make_unique<Ui::TAboutBox>())
{
    UseProgramResources();
    UseDesignFonts();
    // Must come before the table below, where two labels take font() as their own.
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    Form->setupUi(this);
    Form->Version->setText(QStringLiteral("Version " KESTROVANE_VERSION));

    // The design's fonts and colours; each label takes the size of its text.
    const struct {
        QLabel* Label;
        QFont Font;
        QColor Colour;
    } labels[] = {
        { Form->ProductName, PixelFont(QStringLiteral("MS Serif"), 24), Red },
        { Form->Version, font(), Black },
        { Form->Purpose, PixelFont(QStringLiteral("MS Sans Serif"), 13, true), Maroon },
        { Form->Kind, PixelFont(QStringLiteral("Comic Sans MS"), 13), Navy },
        { Form->Precision, PixelFont(QStringLiteral("MS Sans Serif"), 11, true), Blue },
        { Form->Display, font(), Black },
    };
    for (const auto& l : labels) {
        l.Label->setFont(l.Font);
        SetColour(l.Label, QPalette::WindowText, l.Colour);
        // Measures the text in the label's current font, so the font and the version text must be
        // set by now.
        l.Label->adjustSize();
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
