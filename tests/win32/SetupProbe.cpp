// Goes through Sorvale's setup as a user who keeps every default: Next, Next, Install,
// Finish with "Run Sorvale" ticked; then tells whether Sorvale's window opened, and closes
// it.
//   setup_probe SETUP
// Exit status: 0 Sorvale's window opened; 3 the setup did not start; 4 the setup did not
// end; 5 no window of Sorvale's opened after it.
#include <windows.h>

#include <string>

namespace {

struct Search {
    DWORD Process;
    HWND Found;
};

// A visible top-level window of the process `search->process`.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM search) {
    auto* state = reinterpret_cast<Search*>(search);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == state->Process && ::IsWindowVisible(window)) {
        state->Found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 2;
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION setup{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &setup))
        return 3;
    ::CloseHandle(setup.hThread);
    // Each page's default button is Next, Install or Finish: control 1, pressed whenever it
    // can be (it cannot while the files are installed).
    bool ended = false;
    for (int waited = 0; waited < 120000; waited += 250) {
        if (::WaitForSingleObject(setup.hProcess, 250) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        Search search{setup.dwProcessId, nullptr};
        ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
        const HWND next = search.Found != nullptr ? ::GetDlgItem(search.Found, 1) : nullptr;
        if (next != nullptr && ::IsWindowEnabled(next) && ::IsWindowVisible(next)) {
            DWORD_PTR ignored = 0;
            ::SendMessageTimeoutW(next, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        }
    }
    if (!ended) {
        ::TerminateProcess(setup.hProcess, 1);
        ::CloseHandle(setup.hProcess);
        return 4;
    }
    ::CloseHandle(setup.hProcess);
    for (int waited = 0; waited < 30000; waited += 100) {
        if (const HWND sorvale = ::FindWindowW(L"MainWindow", L"Sorvale")) {
            ::PostMessageW(sorvale, WM_CLOSE, 0, 0);
            return 0;
        }
        ::Sleep(100);
    }
    return 5;
}
