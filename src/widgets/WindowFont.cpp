#include "widgets/WindowFont.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "widgets/FontPreload.h"

using namespace Qt::StringLiterals;

namespace {

QString shownText(QString text)
{
    // "&&" shows one ampersand, a single one marks the next letter and is not drawn.
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The width the control leaves for its text.
int textRoom(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->contentsRect().width() - 2 * label->margin();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (qobject_cast<const QCheckBox*>(button)) {
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    }
    if (qobject_cast<const QPushButton*>(button)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - margin;
    }
    return button->contentsRect().width();
}

} // namespace

QStringList clippedCaptions(const QWidget* window)
{
    QStringList clipped;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (const QWidget* control : controls) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (label->wordWrap()) {
                continue;
            }
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            text = button->text();
        }
        text = shownText(text);
        if (!text.isEmpty() && control->fontMetrics().horizontalAdvance(text) > textRoom(control)) {
            clipped.append(control->objectName());
        }
    }
    return clipped;
}

void applyWindowFont(QWidget* window)
{
    // The controls sit at fixed pixel positions laid out for Tahoma, so the font is sized in pixels
    // too (11 pixels is 8 points at 96 dots per inch, whatever the display reports).
    waitForPreloadedFonts();
    QFont font = window->font();
    const QString tahoma = u"Tahoma"_s;
    if (QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive)) {
        font.setFamily(tahoma);
        font.setPixelSize(11);
        window->setFont(font);
        return;
    }
    // Another font is wider than Tahoma at the same size, and a caption cut short is worse than
    // a smaller letter; 9 pixels is as small as still reads well.
    font.setStretch(QFont::SemiCondensed);
    for (int pixels = 11; pixels >= 9; --pixels) {
        font.setPixelSize(pixels);
        window->setFont(font);
        if (clippedCaptions(window).isEmpty()) {
            return;
        }
    }
}
