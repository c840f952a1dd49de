/*
 * Opaque colour constants, inline so that all sources including them share one object per colour.
 */
#pragma once

#include <QColor>

// The named colours of the forms.
inline const QColor Black(0, 0, 0);
inline const QColor Lime(0, 255, 0);
// Green at 128, about half strength; Lime has the full 255.
inline const QColor Green(0, 128, 0);
inline const QColor Red(255, 0, 0);
inline const QColor Maroon(128, 0, 0);
inline const QColor Navy(0, 0, 128);
inline const QColor Blue(0, 0, 255);
inline const QColor Silver(192, 192, 192);
