#include "configurator/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

using namespace Qt::StringLiterals;

namespace Configurator {

namespace {

const QString ApplicationsFilter = u"Aplikacje (*)"_s;
const QString AllFilesFilter = u"Wszystkie pliki (*)"_s;

// Programs carry no extension on every system, so "Aplikacje" is decided per file rather than by a
// name pattern; folders always stay visible so that the user can walk into them.
class ApplicationFilesProxy final : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setApplicationsOnly(bool applicationsOnly)
    {
        m_applicationsOnly = applicationsOnly;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        if (!m_applicationsOnly) {
            return true;
        }
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!model) {
            return true;
        }
        const QFileInfo info = model->fileInfo(model->index(sourceRow, 0, sourceParent));
        return info.isDir() || isApplicationFile(info);
    }

private:
    bool m_applicationsOnly = true;
};

} // namespace

QString QtFileDialogs::openApplication(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* proxy = new ApplicationFilesProxy(&dialog);
    dialog.setProxyModel(proxy);
    dialog.setNameFilters({ApplicationsFilter, AllFilesFilter});
    dialog.selectNameFilter(ApplicationsFilter);
    QObject::connect(&dialog, &QFileDialog::filterSelected, proxy, [proxy](const QString& filter) {
        proxy->setApplicationsOnly(filter == ApplicationsFilter);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

} // namespace Configurator
