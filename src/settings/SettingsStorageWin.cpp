#include "settings/SettingsStorage.h"

#include <string>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/WindowsSettingsStorage.h"

namespace {

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

namespace SettingsStorage {

ReadResult readAll(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        return ReadResult::Missing;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return ReadResult::Unreadable;
    }
    if (file.size() > MaxFileSize) {
        return ReadResult::TooLarge;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? ReadResult::Read : ReadResult::Unreadable;
}

bool replace(const QString& path, const QByteArray& bytes)
{
    return windowsReplaceSettings(nativePath(path), std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void removeStaleTemporaries(const QString& path)
{
    windowsRemoveStaleSettingsTemporaries(nativePath(path));
}

bool Lock::acquire(const QString& path, int timeoutMs)
{
    release();
    std::intptr_t handle = 0;
    if (!windowsLockSettings(nativePath(path), timeoutMs, handle)) {
        return false;
    }
    if (handle != 0) {
        m_handle = handle;
    }
    return true;
}

void Lock::release()
{
    if (m_handle >= 0) {
        windowsUnlockSettings(m_handle);
        m_handle = -1;
    }
}

} // namespace SettingsStorage
