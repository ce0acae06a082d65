#include "desktop/WindowFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QWidget>

using namespace Qt::StringLiterals;

void applyWindowFont(QWidget* window)
{
    // The controls sit at fixed pixel positions laid out for Tahoma, so the font is sized in pixels
    // too (11 pixels is 8 points at 96 dots per inch, whatever the display reports). Without Tahoma
    // the system's font takes its condensed face, where it has one, to keep the captions inside
    // their boxes.
    QFont font = window->font();
    const QString tahoma = u"Tahoma"_s;
    if (QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)) {
        font.setFamily(tahoma);
    } else {
        font.setStretch(QFont::SemiCondensed);
    }
    font.setPixelSize(11);
    window->setFont(font);
}
