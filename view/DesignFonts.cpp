#include "DesignFonts.h"

#include <QString>
#include <QStringList>

void UseDesignFonts()
{
    // The static's initialiser runs on the first call only, so SetUpFrame can call this for every
    // frame.
    static const bool installed = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
            { QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed") });
        QFont::insertSubstitutions(QStringLiteral("MS Serif"),
            { QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                QStringLiteral("DejaVu Serif Condensed") });
        QFont::insertSubstitutions(QStringLiteral("Arial"),
            { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") });
        QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
            { QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans Condensed") });
        return true;
    }();
    (void)installed;
}

QFont WindowFont(int points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(points);
    if (bold) font.setBold(true);
    return font;
}

QFont PixelFont(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    // Set either way, so a bold base turns regular unless bold is asked for; the pixel size
    // likewise replaces the base's point size.
    font.setBold(bold);
    return font;
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    return PixelFont(QFont(family), pixels, bold);
}
