// Holds a file open the way another program would (a spreadsheet, a virus scanner).
//   hold_probe FILE SHARE READY MILLISECONDS [after-temporary]
//   hold_probe FILE busy
// Opens FILE for reading, shared as SHARE says ("r", "w", "d" for read, write and delete, in
// any combination; "-" for none), then creates READY, and holds the file for MILLISECONDS.
// With after-temporary, the time counts from when the program under test has made its
// temporary file beside FILE (a .sorvale-*.tmp), so that the hold is on when the list is
// put in place.
// With busy, it waits (up to five minutes) until FILE cannot be opened for writing, as while
// the program it holds runs, and ends with 0 then, 5 if it never is.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[2]) == L"busy") {
        for (int waited = 0; waited < 300000; waited += 10) {
            const HANDLE file =
                ::CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION)
                return 0;
            if (file != INVALID_HANDLE_VALUE)
                ::CloseHandle(file);
            ::Sleep(10);
        }
        return 5;
    }
    if (argc != 5 && !(argc == 6 && std::wstring(argv[5]) == L"after-temporary"))
        return 2;
    DWORD share = 0;
    for (const wchar_t* c = argv[2]; *c != L'\0'; ++c) {
        share |= *c == L'r'   ? FILE_SHARE_READ
                 : *c == L'w' ? FILE_SHARE_WRITE
                 : *c == L'd' ? FILE_SHARE_DELETE
                              : 0;
    }
    const HANDLE file =
        ::CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    const HANDLE ready =
        ::CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
        return 4;
    ::CloseHandle(ready);

    std::wstring pattern = argv[1];
    const std::size_t slash = pattern.find_last_of(L"\\/");
    pattern =
        (slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1)) + L".sorvale-*.tmp";
    for (int waited = 0; argc == 6 && waited < 60000; waited += 5) {
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
            break;
        }
        ::Sleep(5);
    }
    ::Sleep(static_cast<DWORD>(std::stoul(argv[4])));
    ::CloseHandle(file);
    return 0;
}
