#include "widgets/Prompts.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "core/UserError.h"
#include "widgets/FontPreload.h"

namespace {

// The window manager draws the caption in its own font beside its buttons, and a notice of a few
// words gives a box narrower than the caption: the box is widened so that the caption is not cut.
void makeRoomForCaption(QMessageBox& box, const QString& caption)
{
    constexpr int FrameButtonsAndIcon = 120;
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        return;
    }
    const int width = title.horizontalAdvance(caption) + FrameButtonsAndIcon;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(),
                  0,
                  1,
                  grid->columnCount());
}

} // namespace

void Prompts::showUnexpectedError(const QString& errorText, const QString& applicationTitle)
{
    QString text = errorText;
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        text += QLatin1Char('.');
    }
    ask({text, applicationTitle, Icon::Error, Buttons::Ok, Answer::Ok});
}

bool Prompts::guarded(const std::function<void()>& action, const QString& applicationTitle)
{
    try {
        action();
        return true;
    } catch (const UserError& error) {
        showUnexpectedError(error.text(), applicationTitle);
    } catch (const std::exception& error) {
        showUnexpectedError(QString::fromUtf8(error.what()), applicationTitle);
    }
    return false;
}

Prompts::Answer MessageBoxPrompts::ask(const Prompt& prompt)
{
    static constexpr QMessageBox::Icon icons[]
        = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical};
    // The box reads the font database: the reading ahead is done first rather than twice.
    waitForPreloadedFonts();
    QMessageBox box(icons[static_cast<int>(prompt.icon)], prompt.caption, prompt.text, QMessageBox::NoButton, m_owner);
    if (!m_owner) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    makeRoomForCaption(box, prompt.caption);
    if (prompt.buttons == Buttons::YesNo) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        box.setDefaultButton(prompt.defaultAnswer == Answer::No ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? Answer::Yes : Answer::No;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}
