// A stand-in navigation program for the Windows release checks, a program without a console. It writes, into NAME.args
// beside itself (NAME being its own file name without ".exe"), in UTF-8, its whole command line as Windows passed it on
// the first line and then each argument as the C runtime split it, one per line. It stays for three seconds, so the
// launcher can watch it, or, while NAME.stay exists beside it, until that file goes (at most two minutes); then it
// writes NAME.ended and ends.
#include <string>

#include <windows.h>

namespace {

void writeUtf8(const std::wstring& path, const std::wstring& text)
{
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    // Written beside and renamed, so a reader never sees half of it.
    const std::wstring partial = path + L".partial";
    HANDLE file
        = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const std::wstring stem = self.substr(0, self.size() - 4);

    std::wstring record = GetCommandLineW();
    record += L'\n';
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record += L'\n';
    }
    writeUtf8(stem + L".args", record);
    Sleep(3000);
    const std::wstring stay = stem + L".stay";
    for (int i = 0; i < 1200 && GetFileAttributesW(stay.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(100);
    }
    writeUtf8(stem + L".ended", L"");
    return 0;
}
