// A stand-in program for the shell and process checks: Probe REPORT [WORD...] writes the words it
// was given, joined by '|', into REPORT (as UTF-16, written beside and renamed, so a reader never
// sees half of it), then runs until REPORT.stop exists or two minutes have passed.
#include <string>

#include <windows.h>

int wmain(int argc, wchar_t* argv[])
{
    if (argc < 2) {
        return 2;
    }
    const std::wstring report = argv[1];
    std::wstring words;
    for (int i = 2; i < argc; ++i) {
        words += (i > 2 ? L"|" : L"") + std::wstring(argv[i]);
    }

    const std::wstring partial = report + L".partial";
    HANDLE file
        = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    DWORD written = 0;
    WriteFile(file, words.data(), static_cast<DWORD>(words.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    if (!MoveFileExW(partial.c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return 4;
    }

    const std::wstring stop = report + L".stop";
    for (int waited = 0; waited < 120000 && GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 50) {
        Sleep(50);
    }
    return 0;
}
