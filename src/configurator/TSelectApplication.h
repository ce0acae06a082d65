#pragma once

#include <memory>

#include <QDialog>

class Prompts;

namespace Configurator {

namespace Ui {
class TSelectApplication;
}

class FileDialogs;

// The dialog in which one program entry is typed or browsed for and checked.
class TSelectApplication final : public QDialog
{
    Q_OBJECT

public:
    TSelectApplication(Prompts& prompts, FileDialogs& fileDialogs, QWidget* parent = nullptr);
    ~TSelectApplication() override;

    // Shows the dialog modally; in add mode it opens with empty fields, otherwise with the fields
    // as they were last set.
    void showModal(bool adding);
    void setFields(const QString& name, const QString& path, const QString& parameters);

    void FormShow();
    void SelectFileClick();
    void OKClick();
    void CancelClick();

signals:
    // OK with a name and the path of an existing file.
    void entryAccepted(const QString& name, const QString& path, const QString& parameters);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TSelectApplication> ui;
    Prompts& m_prompts;
    FileDialogs& m_fileDialogs;
    bool m_adding = true;
};

} // namespace Configurator
