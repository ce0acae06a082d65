#include "configurator/TSelectApplication.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QShowEvent>

#include "configurator/FileDialogs.h"
#include "configurator/SingleLine.h"
#include "configurator/WindowStyle.h"
#include "widgets/Prompts.h"

#include "ui_TSelectApplication.h"

using namespace Qt::StringLiterals;

namespace Configurator {

TSelectApplication::TSelectApplication(Prompts& prompts, FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TSelectApplication>())
    , m_prompts(prompts)
    , m_fileDialogs(fileDialogs)
{
    ui->setupUi(this);
    applyFixedWindowStyle(this, QSize(400, 201), WindowKind::Dialog);
    setModal(true);
    for (QLineEdit* box : {ui->ApplicationName, ui->Path, ui->Parameters}) {
        keepFirstLineOnly(box);
    }

    connect(ui->SelectFile, &QToolButton::clicked, this, &TSelectApplication::SelectFileClick);
    // "..." takes no focus; from the path field the keys that open a drop-down list open the chooser.
    ui->Path->setAccessibleDescription(u"Alt+Strzałka w dół lub F4 otwiera okno wyboru pliku"_s);
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::Key_F4)}) {
        auto* shortcut = new QShortcut(keys, ui->Path);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, ui->SelectFile, &QToolButton::click);
    }
    connect(ui->OK, &QPushButton::clicked, this, &TSelectApplication::OKClick);
    connect(ui->Cancel, &QPushButton::clicked, this, &TSelectApplication::CancelClick);
}

TSelectApplication::~TSelectApplication() = default;

void TSelectApplication::showModal(bool adding)
{
    m_adding = adding;
    exec();
}

void TSelectApplication::setFields(const QString& name, const QString& path, const QString& parameters)
{
    ui->ApplicationName->setText(name);
    ui->Path->setText(path);
    ui->Parameters->setText(parameters);
}

void TSelectApplication::FormShow()
{
    if (m_adding) {
        setFields(QString(), QString(), QString());
    }
}

void TSelectApplication::SelectFileClick()
{
    const QString chosen = m_fileDialogs.openApplication(this);
    if (!chosen.isEmpty()) {
        ui->Path->setText(chosen);
    }
}

void TSelectApplication::OKClick()
{
    if (ui->ApplicationName->text().isEmpty()) {
        m_prompts.ask({u"Wprowadź nazwę aplikacji!"_s, u"Trovenix"_s, Prompts::Icon::Error});
        return;
    }
    const QString path = ui->Path->text();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_prompts.ask({u"Nieprawidłowa ścieżka aplikacji!"_s, u"Trovenix"_s, Prompts::Icon::Error});
        return;
    }
    emit entryAccepted(ui->ApplicationName->text(), path, ui->Parameters->text());
    accept();
}

void TSelectApplication::CancelClick()
{
    reject();
}

void TSelectApplication::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        FormShow();
        centreOnDesktop(this);
    }
    QDialog::showEvent(event);
}

} // namespace Configurator
