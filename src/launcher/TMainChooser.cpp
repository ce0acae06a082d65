#include "launcher/TMain.h"

#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "desktop/ProgramIcon.h"
#include "desktop/Prompts.h"
#include "settings/SettingsKeys.h"
#include "settings/TextCodec.h"
#include "ui_TMain.h"

using namespace Qt::StringLiterals;

namespace Launcher {

namespace {

constexpr int RowHeight = 36;
constexpr int IconEdge = 32;
constexpr int ButtonLeft = 36;
// The button leaves the icon's column on its left and 2 pixels on its right.
constexpr int ButtonMargin = 38;
constexpr int ButtonPointSize = 12;

} // namespace

void TMain::BuildChooser()
{
    using namespace SettingsKeys;
    // readListCount brings a stored count into 0..255, so no more than 255 rows are ever built.
    const int count = readListCount(m_settings, Application);
    QWidget* box = ui->ScrollBox;
    for (int i = 0; i < count; ++i) {
        const QString path = textFromBytes(m_settings.readString(Application, listKey(PathStem, i), QByteArray()));
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            m_services.prompts.ask({u"Nie znalazłem programu: "_s + path, Title, Prompts::Icon::Error});
            return;
        }

        auto* panel = new QFrame(box);
        panel->setObjectName(u"ChooserRow%1"_s.arg(i));
        panel->setGeometry(0, RowHeight * i, box->contentsRect().width(), RowHeight);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setBackgroundRole(QPalette::Button);
        panel->setAutoFillBackground(true);

        const QIcon icon = m_services.icons.iconFor(path, IconEdge);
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
        button->setText(textFromBytes(m_settings.readString(Application, listKey(NameStem, i), QByteArray())));
        button->setProperty("Tag", i);
        connect(button, &QPushButton::clicked, this, [this, button] { LaunchButtonClick(button); });

        panel->show();
        m_chooserRows.append({panel, button});
    }
}

void TMain::FormResize()
{
    const QSize client = size();
    ui->TopText->resize(client.width(), ui->TopText->height());
    ui->ScrollBox->resize(client.width(), client.height() - 20);
    const int rowWidth = ui->ScrollBox->contentsRect().width();
    for (const ChooserRow& row : std::as_const(m_chooserRows)) {
        row.panel->resize(rowWidth, row.panel->height());
        row.button->resize(row.panel->width() - ButtonMargin, row.button->height());
    }
}

} // namespace Launcher
