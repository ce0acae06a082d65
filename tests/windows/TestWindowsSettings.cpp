// Checks the settings file's Windows side against the real file system: run under Wine on Linux, or
// on Windows itself. The program is its own helper process:
//   TestWindowsSettings LOCKED            the checks; LOCKED is a folder that refuses new files and
//                                         holds a Trovenix.ini that may be written
//   TestWindowsSettings edit FILE KEY MS SIGNAL  takes the lock, reads FILE, says so (creates
//                                         SIGNAL), waits MS and writes it back with "KEY=1" added
//   TestWindowsSettings hold FILE MS SIGNAL      opens FILE without delete sharing, as a virus
//                                         scanner does, says so, waits MS and closes it
#include "settings/WindowsSettingsStorage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

int passed = 0;
int failed = 0;

void check(bool condition, const std::string& what)
{
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

constexpr int LockTimeoutMs = 5000; // SettingsFile's

std::wstring programPath()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Polls until the condition holds or a minute has passed; Wine starts processes slowly.
template<typename Condition> bool eventually(Condition condition)
{
    for (int waited = 0; waited < 60000; waited += 10) {
        if (condition()) {
            return true;
        }
        Sleep(10);
    }
    return condition();
}

std::string readFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(),
                              GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr,
                              OPEN_EXISTING,
                              0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "<unreadable>";
    }
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// Writes the file directly, keeping it the same file where it exists.
bool writeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size() && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

void touch(const std::wstring& path)
{
    writeFile(path, std::string());
}

std::vector<std::wstring> entries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring programFolder()
{
    const std::wstring program = programPath();
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

// Where a helper says that it has done its first step; never in a folder under test.
const std::wstring& signalFile()
{
    static const std::wstring path = programFolder() + L"settings-helper-signal";
    return path;
}

// A fresh, empty folder beside this program.
std::wstring freshFolder(const std::wstring& name)
{
    const std::wstring folder = programFolder() + L"settings-" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring& entry : entries(folder)) {
        const std::wstring path = folder + L"\\" + entry;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
    return folder;
}

struct Helper
{
    HANDLE process = nullptr;
    DWORD pid = 0;
};

// Starts this program as a helper and waits until it says that it has done its first step.
Helper startHelper(const std::wstring& arguments, const std::string& what)
{
    DeleteFileW(signalFile().c_str());
    std::wstring commandLine = L"\"" + programPath() + L"\" " + arguments + L" \"" + signalFile() + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started {};
    if (!CreateProcessW(
            nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        check(false, what + "the helper started");
        return {};
    }
    CloseHandle(started.hThread);
    const Helper helper {started.hProcess, started.dwProcessId};
    const bool signalled
        = eventually([&] { return exists(signalFile()) || WaitForSingleObject(helper.process, 0) == WAIT_OBJECT_0; });
    check(signalled && exists(signalFile()), what + "the helper did its first step");
    return helper;
}

// The helper's exit code, or -1 when it did not end within a minute.
int finish(const Helper& helper)
{
    if (helper.process == nullptr) {
        return -1;
    }
    DWORD code = 0;
    const bool ended = WaitForSingleObject(helper.process, 60000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(helper.process, 99);
    }
    GetExitCodeProcess(helper.process, &code);
    CloseHandle(helper.process);
    return ended ? static_cast<int>(code) : -1;
}

// One read-edit-replace, as SettingsFile makes it: 1 when the lock was not had, 2 when the write
// failed.
int edit(const std::wstring& file, const std::string& key, DWORD holdMs, const std::wstring& signal)
{
    std::intptr_t lock = 0;
    if (!windowsLockSettings(file, LockTimeoutMs, lock)) {
        return 1;
    }
    const std::string before = readFile(file);
    if (!signal.empty()) {
        touch(signal);
    }
    Sleep(holdMs);
    const bool written = windowsReplaceSettings(file, before + key + "=1\r\n");
    windowsUnlockSettings(lock);
    return written ? 0 : 2;
}

int hold(const std::wstring& file, DWORD ms, const std::wstring& signal)
{
    HANDLE handle = CreateFileW(
        file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return 1;
    }
    touch(signal);
    Sleep(ms);
    CloseHandle(handle);
    return 0;
}

bool refusesNewFiles(const std::wstring& folder)
{
    const std::wstring probe = folder + L"\\new-file";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return false;
}

// The launcher's geometry and the configurator's OK at the same moment: the other process has read
// the file and holds the lock while this one wants to edit. The edit waits, and both changes stand.
// In a folder that refuses new files the file is written in place and itself carries the lock.
void testNoChangeIsLost(const std::wstring& lockedFolder, bool locked)
{
    struct Case
    {
        const char* what;
        std::wstring folder;
        std::vector<std::wstring> besideAfter;
    };
    std::vector<Case> cases = {{"writable folder", freshFolder(L"race"), {L"Trovenix.ini", L"Trovenix.ini.lock"}}};
    if (locked) {
        cases.push_back({"folder refusing new files", lockedFolder, {L"Trovenix.ini"}});
    }
    for (const Case& c : cases) {
        const std::string what = std::string(c.what) + ": ";
        const std::wstring file = c.folder + L"\\Trovenix.ini";
        check(writeFile(file, "[S]\r\n"), what + "fixture written");

        const Helper other = startHelper(L"edit \"" + file + L"\" other 1500", what);
        std::intptr_t lock = 0;
        const bool had = windowsLockSettings(file, 200, lock);
        windowsUnlockSettings(lock);
        check(!had, what + "the lock the other process holds is not had within the time given");
        check(edit(file, "mine", 0, std::wstring()) == 0, what + "this edit, after waiting for the lock");
        check(finish(other) == 0, what + "the other process's edit");
        check(readFile(file) == "[S]\r\nother=1\r\nmine=1\r\n", what + "both changes in the file: " + readFile(file));
        check(entries(c.folder) == c.besideAfter, what + "nothing else left beside the file");
    }
}

// A process holds the file open without delete sharing, as scanners and sync clients do after a
// write: a replacement waits a moment for it to let go, but not for ever, and leaves nothing behind.
void testReplaceWaitsForAnOpenHandle()
{
    struct Case
    {
        const char* what;
        const wchar_t* holdMs;
        bool written;
    };
    const Case cases[] = {
        {"held for 200 ms", L"200", true},
        {"held for 2 s", L"2000", false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.what) + ": ";
        const std::wstring folder = freshFolder(L"held");
        const std::wstring file = folder + L"\\Trovenix.ini";
        writeFile(file, "[S]\r\nk=1\r\n");
        const Helper holder = startHelper(L"hold \"" + file + L"\" " + c.holdMs, what);
        check(windowsReplaceSettings(file, "[S]\r\nk=2\r\n") == c.written, what + "the replacement's outcome");
        check(readFile(file) == (c.written ? "[S]\r\nk=2\r\n" : "[S]\r\nk=1\r\n"), what + "the file's bytes");
        check(entries(folder) == std::vector<std::wstring> {L"Trovenix.ini"}, what + "no temporary file left");
        check(finish(holder) == 0, what + "the helper");
    }
}

void testReadOnlyFileRefused()
{
    const std::wstring folder = freshFolder(L"read-only");
    const std::wstring file = folder + L"\\Trovenix.ini";
    writeFile(file, "[S]\r\nk=1\r\n");
    check(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY), "read-only attribute set");
    check(!windowsReplaceSettings(file, "[S]\r\nk=2\r\n"), "a read-only file is refused");
    check(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, "the file keeps its read-only attribute");
    check(readFile(file) == "[S]\r\nk=1\r\n", "the read-only file's bytes are kept");
    check(entries(folder) == std::vector<std::wstring> {L"Trovenix.ini"}, "nothing left beside the read-only file");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A folder an administrator prepared, with a file given to the user inside: the file is written in
// place, whole (longer and then shorter than before), and stays the same file.
void testInPlaceWhereTheFolderRefusesNewFiles(const std::wstring& lockedFolder)
{
    const std::wstring file = lockedFolder + L"\\Trovenix.ini";
    check(writeFile(file, "[S]\r\nk=1\r\n"), "the file in the folder refusing new files may be written");
    const auto identity = [&] {
        BY_HANDLE_FILE_INFORMATION information {};
        HANDLE handle
            = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        GetFileInformationByHandle(handle, &information);
        CloseHandle(handle);
        return (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    };
    const unsigned long long before = identity();

    const std::string longer = "[S]\r\nk=2\r\n" + std::string(5000, ';') + "\r\n";
    check(windowsReplaceSettings(file, longer), "a longer file written in place");
    check(readFile(file) == longer, "the longer file's bytes");
    check(windowsReplaceSettings(file, "[T]\r\n"), "a shorter file written in place");
    check(readFile(file) == "[T]\r\n", "the shorter file's bytes, nothing of the longer one after them");
    check(identity() == before, "still the same file");
    check(entries(lockedFolder) == std::vector<std::wstring> {L"Trovenix.ini"}, "nothing left in the folder");
    check(!windowsReplaceSettings(lockedFolder + L"\\Nowy.ini", "[S]\r\n"), "a new file there cannot be written");
}

// Temporary files of writers that died mid-write go; a living writer's file and the lock stay.
void testStaleTemporariesRemoved()
{
    const std::wstring folder = freshFolder(L"stale");
    const std::wstring file = folder + L"\\Trovenix.ini";
    touch(file);
    const Helper ended = startHelper(L"hold \"" + file + L"\" 0", "stale temporaries: ");
    finish(ended);
    const std::wstring dead = L".Trovenix.ini." + std::to_wstring(ended.pid) + L".aB3xYz";
    const std::wstring living = L".Trovenix.ini." + std::to_wstring(GetCurrentProcessId()) + L".aB3xYz";
    const std::vector<std::wstring> kept
        = {living, L".Trovenix.ini." + std::to_wstring(ended.pid) + L".short", L"Trovenix.ini", L"Trovenix.ini.lock"};
    for (const std::wstring& name : kept) {
        touch(folder + L"\\" + name);
    }
    touch(folder + L"\\" + dead);
    windowsRemoveStaleSettingsTemporaries(file);
    std::vector<std::wstring> expected = kept;
    std::sort(expected.begin(), expected.end());
    check(entries(folder) == expected, "only the dead writer's temporary file removed");
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"edit" && argc == 6) {
        const std::wstring key = argv[3];
        return edit(argv[2], std::string(key.begin(), key.end()), std::wcstoul(argv[4], nullptr, 10), argv[5]);
    }
    if (mode == L"hold" && argc == 5) {
        return hold(argv[2], std::wcstoul(argv[3], nullptr, 10), argv[4]);
    }
    if (argc != 2) {
        std::printf("usage: TestWindowsSettings LOCKED_FOLDER | edit FILE KEY MS SIGNAL | hold FILE MS SIGNAL\n");
        return 2;
    }
    const std::wstring lockedFolder = argv[1];
    const bool locked = refusesNewFiles(lockedFolder);
    check(locked, "fixture: the folder refusing new files does refuse them");
    testNoChangeIsLost(lockedFolder, locked);
    testReplaceWaitsForAnOpenHandle();
    testReadOnlyFileRefused();
    if (locked) {
        testInPlaceWhereTheFolderRefusesNewFiles(lockedFolder);
    }
    testStaleTemporariesRemoved();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
