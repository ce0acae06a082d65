#include "platform/WindowsSystem.h"

#include <algorithm>
#include <iterator>

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

namespace {

wchar_t upperAscii(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool equalIgnoringAsciiCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return upperAscii(x) == upperAscii(y);
           });
}

bool lessIgnoringAsciiCase(const std::wstring& a, const std::wstring& b)
{
    const auto less = [](wchar_t x, wchar_t y) { return upperAscii(x) < upperAscii(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less)) {
        return false;
    }
    // Names that differ only in case keep one fixed order.
    return a < b;
}

// Closes a handle or registry key at the end of a scope, whichever way the scope is left.
template<typename Handle, typename Close> class ScopedHandle
{
public:
    ScopedHandle(Handle handle, Close close)
        : m_handle(handle)
        , m_close(close)
    {
    }
    ~ScopedHandle() { m_close(m_handle); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

private:
    Handle m_handle;
    Close m_close;
};

} // namespace

bool windowsImageMatches(const std::wstring& image, const std::wstring& name)
{
    const std::wstring::size_type separator = image.find_last_of(L"\\:");
    const std::wstring fileName = separator == std::wstring::npos ? image : image.substr(separator + 1);
    return equalIgnoringAsciiCase(fileName, name) || equalIgnoringAsciiCase(image, name);
}

bool windowsProcessRunning(const std::wstring& name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return false;
    }
    const ScopedHandle closeSnapshot(snapshot, &CloseHandle);

    PROCESSENTRY32W entry {};
    entry.dwSize = sizeof(entry);
    for (BOOL read = Process32FirstW(snapshot, &entry); read; read = Process32NextW(snapshot, &entry)) {
        // The field is NUL-terminated by the system; the bound guards a record that is not.
        const wchar_t* image = entry.szExeFile;
        const wchar_t* end = std::find(image, image + std::size(entry.szExeFile), L'\0');
        if (windowsImageMatches(std::wstring(image, end), name)) {
            return true;
        }
    }
    return false;
}

void windowsShellOpen(std::uintptr_t owner, const std::wstring& file, const std::wstring& parameters)
{
    ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

std::vector<std::wstring> windowsSerialPortNames()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS) {
        return {};
    }
    const ScopedHandle closeKey(key, &RegCloseKey);

    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyW(key,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         &longestName,
                         &longestData,
                         nullptr,
                         nullptr)
        != ERROR_SUCCESS) {
        return {};
    }

    std::vector<std::wstring> names;
    std::vector<wchar_t> valueName(longestName + 1);
    std::vector<wchar_t> data(longestData / sizeof(wchar_t) + 1);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(valueName.size());
        DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        const LONG status = RegEnumValueW(key,
                                          index,
                                          valueName.data(),
                                          &nameLength,
                                          nullptr,
                                          &type,
                                          reinterpret_cast<BYTE*>(data.data()),
                                          &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status != ERROR_SUCCESS) {
            return {};
        }
        if (type != REG_SZ) {
            continue;
        }
        // Registry strings may or may not carry their terminating NUL.
        std::wstring port(data.data(), dataBytes / sizeof(wchar_t));
        port.erase(std::find(port.begin(), port.end(), L'\0'), port.end());
        names.push_back(port);
    }
    std::sort(names.begin(), names.end(), lessIgnoringAsciiCase);
    return names;
}
