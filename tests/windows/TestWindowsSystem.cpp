// Checks the Windows service functions against the real services: run under Wine on Linux, or on
// Windows itself. Probe.exe must sit beside this program.
#include "platform/WindowsSystem.h"

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <objbase.h>

namespace {

// Both counters are changed only in check(). The failed count decides the exit code of wmain.
int passed = 0;
int failed = 0;

// A failed check prints its text and the run goes on, so one run can report several failures.
// Later steps therefore can't assume that earlier ones succeeded.
void check(bool condition, const char* what)
{
    if (condition) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAIL: %s\n", what);
    }
}

std::wstring folderOfThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// True for a folder as well as a file, since only the lookup of the attributes counts.
bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Polls until the condition holds or a minute has passed; Wine starts processes slowly the first time.
template<typename Condition> bool eventually(Condition condition)
{
    // Only the sleeps are counted: 60000 / 50 gives 1200 polls, and time spent inside the
    // condition comes on top.
    for (int waited = 0; waited < 60000; waited += 50) {
        if (condition()) {
            return true;
        }
        Sleep(50);
    }
    // One last try, so that a change during the final sleep still counts.
    return condition();
}

// Reads at most 4096 UTF-16 units and takes them as they are, so a byte order mark would stay in
// the text.
std::wstring readUtf16File(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // This marker differs from the expected text, so a failed open shows up as a failed
        // comparison.
        return L"<unreadable>";
    }
    std::wstring text(4096, L'\0');
    DWORD bytes = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &bytes, nullptr);
    CloseHandle(file);
    // ReadFile counts bytes, not characters: 28 bytes become the 14 characters of "dwa
    // słowa|trzy".
    text.resize(bytes / sizeof(wchar_t));
    return text;
}

void testImageMatching()
{
    struct Case
    {
        const wchar_t* image;
        const wchar_t* name;
        bool matches;
        const char* what;
    };
    // A name has to equal either the whole image or its file-name part. "Mapy\Nawigator.exe" is
    // neither, so the last row expects false.
    const Case cases[] = {
        {L"Nawigator.exe", L"Nawigator.exe", true, "same name"},
        {L"nawigator.EXE", L"NAWIGATOR.exe", true, "a to z compare without case"},
        {L"C:\\Mapy\\Nawigator.exe", L"nawigator.exe", true, "file-name part after the last backslash"},
        {L"C:Nawigator.exe", L"nawigator.exe", true, "file-name part after a colon"},
        {L"C:\\Mapy\\Nawigator.exe", L"c:\\mapy\\NAWIGATOR.EXE", true, "whole image"},
        {L"Żółw.exe", L"Żółw.EXE", true, "Polish letters equal, a to z without case"},
        {L"Żółw.exe", L"żółw.exe", false, "Polish letters keep their case"},
        {L"Nawigator.exe", L"Nawigator", false, "no extension added"},
        {L"Nawigator.exe", L"Nawigator.ex", false, "no prefix match"},
        {L"C:\\Mapy\\Nawigator.exe", L"Mapy\\Nawigator.exe", false, "no partial path"},
    };
    for (const Case& c : cases) {
        check(windowsImageMatches(c.image, c.name) == c.matches, c.what);
    }
}

void testStartThroughShellAndSeeInSnapshot()
{
    const std::wstring folder = folderOfThisProgram();
    // A Polish capital letter in the name shows that only a to z are compared without case.
    const std::wstring program = folder + L"Sonda-Ł.exe";
    const std::wstring report = folder + L"sonda report.txt";
    // A report left by an earlier run would end the wait below before the new process had written
    // anything. A leftover stop file is removed too, because that file is the signal to end.
    DeleteFileW(report.c_str());
    DeleteFileW((report + L".stop").c_str());
    // FALSE lets the copy replace one from an earlier run.
    check(CopyFileW((folder + L"Probe.exe").c_str(), program.c_str(), FALSE), "probe copied");
    check(!windowsProcessRunning(L"Sonda-Ł.exe"), "not running before the start");

    // The report path contains a space and needs its quotes. "dwa słowa" is quoted to arrive as
    // one argument, while trzy shows that an unquoted one works too.
    windowsShellOpen(0, program, L"\"" + report + L"\" \"dwa słowa\" trzy");
    check(eventually([&] { return exists(report); }), "started program wrote its report");
    check(readUtf16File(report) == L"dwa słowa|trzy", "parameters arrive as the program's arguments");

    check(windowsProcessRunning(L"Sonda-Ł.exe"), "running under its file name");
    check(windowsProcessRunning(L"SONDA-Ł.EXE"), "running under its name in capitals");
    check(windowsProcessRunning(L"sonda-Ł.exe"), "running under its name in small letters");
    check(!windowsProcessRunning(L"sonda-ł.exe"), "a Polish letter in another case is another name");
    check(!windowsProcessRunning(L"Sonda-Ł"), "the name without extension is not running");

    // An empty file beside the report is the signal for the probe to end; its existence matters,
    // not its content.
    HANDLE stop = CreateFileW((report + L".stop").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(stop);
    check(eventually([] { return !windowsProcessRunning(L"Sonda-Ł.exe"); }), "not running after it ended");
}

void testSerialPortNames()
{
    const wchar_t* const keyPath = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
    // The result is ignored because the key may not exist; the check that follows shows whether it
    // is gone.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath);
    check(windowsSerialPortNames().empty(), "no key gives an empty list");

    HKEY key = nullptr;
    // Keys under HARDWARE are volatile, and the registry refuses a non-volatile key below a
    // volatile one.
    check(RegCreateKeyExW(
              HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr)
              == ERROR_SUCCESS,
          "SERIALCOMM created");
    // Neither the value names nor the ports are in sorted order, so a list returned in stored
    // order would fail.
    const std::vector<std::pair<std::wstring, std::wstring>> values = {
        {L"\\Device\\Serial1", L"COM2"},
        {L"\\Device\\VCP0", L"com10"},
        {L"\\Device\\Serial0", L"COM1"},
    };
    for (const auto& [name, port] : values) {
        // The size counts the terminating NUL, as the system writes these values.
        RegSetValueExW(key,
                       name.c_str(),
                       0,
                       REG_SZ,
                       reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);

    // At the fourth character 1 sorts before 2, which puts com10 ahead of COM2. A case-sensitive
    // sort would put com10 last. The spelling stays as stored.
    const std::vector<std::wstring> expected = {L"COM1", L"com10", L"COM2"};
    check(windowsSerialPortNames() == expected, "port names sorted without case, COM10 before COM2");
}

} // namespace

int wmain()
{
    // The shell is called from a thread with COM set up, as the programs' user-interface thread is.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    testImageMatching();
    testStartThroughShellAndSeeInSnapshot();
    testSerialPortNames();
    CoUninitialize();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
