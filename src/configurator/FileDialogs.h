#pragma once

#include <QString>

class QFileInfo;
class QWidget;

namespace Configurator {

// The file-open dialog through which a program's executable is browsed for.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The full path of the chosen file, or empty text when the user cancelled.
    virtual QString openApplication(QWidget* owner) = 0;
};

// QFileDialog with two choices, "Aplikacje" first and selected, then "Wszystkie pliki".
class QtFileDialogs final : public FileDialogs
{
public:
    QString openApplication(QWidget* owner) override;
};

// Whether the "Aplikacje" choice lists this file.
bool isApplicationFile(const QFileInfo& file);

} // namespace Configurator
