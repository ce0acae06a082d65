#include "launcher/ChooserRows.h"

#include <QFont>
#include <QIcon>
#include <QKeyEvent>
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
    button->installEventFilter(this);

    panel->show();
    m_rows.append({panel, button});
}

bool ChooserRows::eventFilter(QObject* watched, QEvent* event)
{
    // A push button outside a dialog takes Enter only when it is a default button, which would
    // change its look; Enter, on the main keys or the keypad, clicks it here instead. Space clicks
    // once however long it is held, and so does Enter.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (enter && modifiers == Qt::NoModifier && button) {
            if (!key->isAutoRepeat()) {
                button->click();
            }
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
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
