#include "launcher/ChooserRows.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

constexpr int ButtonLeft = 36;
// The button leaves the icon's column on its left and 2 pixels on its right.
constexpr int ButtonMargin = 38;
constexpr int ButtonPointSize = 12;

} // namespace

ChooserRows::ChooserRows(QWidget* parent)
    : QFrame(parent)
{
}

void ChooserRows::addRow(const QString& caption, const QIcon& icon)
{
    const int i = int(m_rows.size());
    auto* panel = new QFrame(this);
    panel->setObjectName(u"ChooserRow%1"_s.arg(i));
    panel->setGeometry(0, RowHeight * i, contentsRect().width(), RowHeight);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setBackgroundRole(QPalette::Button);
    panel->setAutoFillBackground(true);

    if (!icon.isNull()) {
        auto* image = new QLabel(panel);
        image->setObjectName(u"ChooserImage%1"_s.arg(i));
        image->setGeometry(2, 2, IconEdge, IconEdge);
        image->setPixmap(icon.pixmap(IconEdge, IconEdge));
    }

    auto* button = new QPushButton(panel);
    button->setObjectName(u"ChooserButton%1"_s.arg(i));
    button->setGeometry(ButtonLeft, 2, panel->width() - ButtonMargin, IconEdge);
    QFont buttonFont = font();
    buttonFont.setPointSize(ButtonPointSize);
    button->setFont(buttonFont);
    button->setText(caption);
    button->setProperty("Tag", i);
    connect(button, &QPushButton::clicked, this, [this, button] { emit launchClicked(button); });

    panel->show();
    m_rows.append({panel, button});
}

void ChooserRows::fitRows()
{
    const int rowWidth = contentsRect().width();
    for (const Row& row : std::as_const(m_rows)) {
        row.panel->resize(rowWidth, row.panel->height());
        row.button->resize(row.panel->width() - ButtonMargin, row.button->height());
    }
}

} // namespace Launcher
