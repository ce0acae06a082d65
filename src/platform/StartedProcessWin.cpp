#include "platform/StartedProcess.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Windows programs are watched by their image's name alone, which a wrapper does not change.
class UnheldProcess final : public StartedProcess
{
public:
    bool isAlive() const override { return false; }
};

} // namespace

std::unique_ptr<StartedProcess> startProcess(const QString& program, const QStringList& arguments)
{
    if (!QProcess::startDetached(program, arguments)) {
        return nullptr;
    }
    return std::make_unique<UnheldProcess>();
}

bool isSameFile(const QString& first, const QString& second)
{
    const QString a = QFileInfo(first).canonicalFilePath();
    return !a.isEmpty() && a.compare(QFileInfo(second).canonicalFilePath(), Qt::CaseInsensitive) == 0;
}
