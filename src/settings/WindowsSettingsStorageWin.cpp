#include "settings/WindowsSettingsStorage.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <utility>

#include <windows.h>

namespace {

// ".Trovenix.ini.<pid>.<six letters>" beside the file, as on Linux: naming the writer lets a
// leftover of a dead one be told from the file another program is writing right now.
constexpr std::size_t TemporarySuffixLength = 6;

// Virus scanners, the search indexer and sync clients open a file for tens of milliseconds after
// each write, and a rename over a file that is open anywhere fails at once.
constexpr ULONGLONG RenameRetryMs = 500;

// Windows' byte-range locks are mandatory: a locked byte within the file would keep the other
// program from reading it. This one lies far beyond any settings file.
constexpr DWORD LockOffset = 0x40000000;

class FileHandle
{
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    bool close() { return !isValid() || CloseHandle(release()) != 0; }
    void reset(HANDLE handle)
    {
        close();
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// The folder part of path with its separator ("" for a bare name), and the file name.
void splitPath(const std::wstring& path, std::wstring& folder, std::wstring& fileName)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
    folder = path.substr(0, nameStart);
    fileName = path.substr(nameStart);
}

std::wstring temporaryPrefix(const std::wstring& fileName)
{
    return L"." + fileName + L".";
}

std::wstring randomLetters()
{
    static constexpr wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(letters) - 2);
    std::wstring result(TemporarySuffixLength, L'\0');
    for (wchar_t& letter : result) {
        letter = letters[pick(source)];
    }
    return result;
}

bool writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Overwrites the file itself: used only where no new file can be made beside it. Not proof against
// a power cut mid-write, but whole and on the disk when it returns true. The file is first given
// its new length, so that a full disk fails the write before any byte of it has changed.
bool writeInPlace(const std::wstring& path, std::string_view bytes)
{
    FileHandle file(CreateFileW(path.c_str(),
                                GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr,
                                OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.isValid() || GetFileType(file.get()) != FILE_TYPE_DISK) {
        return false;
    }
    LARGE_INTEGER newSize;
    newSize.QuadPart = static_cast<LONGLONG>(bytes.size());
    LARGE_INTEGER oldSize {};
    bool ok = GetFileSizeEx(file.get(), &oldSize);
    if (ok && newSize.QuadPart > oldSize.QuadPart) {
        ok = SetFilePointerEx(file.get(), newSize, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
    }
    const LARGE_INTEGER start {};
    ok = ok && SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) && writeAll(file.get(), bytes);
    ok = ok && SetEndOfFile(file.get()) && FlushFileBuffers(file.get());
    return file.close() && ok;
}

// Renames from over to, trying again while another process's handle refuses it, at most
// RenameRetryMs in all. Any other error fails at once.
bool renameOver(const std::wstring& from, const std::wstring& to)
{
    const ULONGLONG deadline = GetTickCount64() + RenameRetryMs;
    DWORD pause = 10;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        const ULONGLONG now = GetTickCount64();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || now >= deadline) {
            return false;
        }
        Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pause, deadline - now)));
        pause = std::min<DWORD>(pause * 2, 80);
    }
}

bool processEnded(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        // Another user's process may not be opened; only a pid that names none is free.
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    const bool ended = GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

} // namespace

bool windowsReplaceSettings(const std::wstring& path, std::string_view bytes)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return false;
    }

    std::wstring folder;
    std::wstring fileName;
    splitPath(path, folder, fileName);
    const std::wstring prefix = folder + temporaryPrefix(fileName) + std::to_wstring(GetCurrentProcessId()) + L".";
    std::wstring temporary;
    FileHandle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 100 && !file.isValid(); ++attempt) {
        temporary = prefix + randomLetters();
        file.reset(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.isValid()) {
            const DWORD error = GetLastError();
            if (error == ERROR_ACCESS_DENIED) {
                return exists && writeInPlace(path, bytes);
            }
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                return false;
            }
        }
    }
    if (!file.isValid()) {
        return false;
    }

    bool ok = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
    ok = file.close() && ok;
    ok = ok && renameOver(temporary, path);
    if (!ok) {
        DeleteFileW(temporary.c_str());
    }
    return ok;
}

void windowsRemoveStaleSettingsTemporaries(const std::wstring& path)
{
    std::wstring folder;
    std::wstring fileName;
    splitPath(path, folder, fileName);
    const std::wstring prefix = temporaryPrefix(fileName);

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring name = found.cFileName;
        const std::size_t dot = name.find_last_of(L'.');
        if (name.compare(0, prefix.size(), prefix) != 0 || dot <= prefix.size()
            || name.size() - dot - 1 != TemporarySuffixLength || dot - prefix.size() > 10) {
            continue;
        }
        const std::wstring digits = name.substr(prefix.size(), dot - prefix.size());
        if (digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
            continue;
        }
        const unsigned long long pid = std::stoull(digits);
        if (pid > 0 && pid <= MAXDWORD && processEnded(static_cast<DWORD>(pid))) {
            DeleteFileW((folder + name).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool windowsLockSettings(const std::wstring& path, int timeoutMs, std::intptr_t& handle)
{
    handle = 0;
    // Not the settings file itself: every write replaces it, and a lock on the old file would keep
    // no one off the new one. Windows does not lock folders, so a file beside it stays for the
    // lock. Where the folder refuses that file, writes go to the settings file in place, so that
    // file stays the same and can carry the lock.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    FileHandle file(CreateFileW(
        (path + L".lock").c_str(), GENERIC_READ, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.isValid() && GetLastError() == ERROR_ACCESS_DENIED) {
        file.reset(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    if (!file.isValid()) {
        return true; // nothing can be written there either; the write reports that
    }
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
    OVERLAPPED range {};
    range.Offset = LockOffset;
    while (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            return true; // a file system without locks: nothing to wait for
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(10);
    }
    handle = reinterpret_cast<std::intptr_t>(file.release());
    return true;
}

void windowsUnlockSettings(std::intptr_t handle)
{
    if (handle == 0) {
        return;
    }
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    OVERLAPPED range {};
    range.Offset = LockOffset;
    // Closing the handle would end the lock too, but only when the system gets round to it.
    UnlockFileEx(file, 0, 1, 0, &range);
    CloseHandle(file);
}
