// sorvale-cli.exe on Windows, run as a program with the standard handles and the files a user
// would give it: each failure told in Windows' words or the program's own, naming what is
// wrong; a list held open by another program; what a replaced list keeps.
#include "ItemList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

namespace sorvale {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kList = "List of items D-Grade.txt";
const std::string kOldList = "old list\r\n";

// Where the program's standard output goes.
enum class Out {
    File,        // a file
    FullDisk,    // a device that is always full (Wine's view of /dev/full)
    ClosedPipe,  // a pipe whose reader has gone
    ReaderQuits, // a pipe whose reader takes a little and goes (`| more`, then q)
    Disconnects, // a named pipe whose server takes a little and disconnects it
    NotOpen,     // a handle that is not open (Wine gives a program started without one its own)
};

// Another program holding the list open while the run replaces it.
struct Hold {
    const wchar_t* Share = nullptr; // as hold_probe takes it; none: no hold
    const wchar_t* Milliseconds = L"0";
};

struct Case {
    const char* Name;
    std::function<void()> Arrange; // in the scratch folder, beside items.txt and the old list
    std::wstring Args;
    Out Out;
    Hold Hold;
    int Status;
    std::string Err;            // what standard error says, whole
    std::function<void()> Then; // more to check afterwards
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Name;
}

HANDLE Inheritable(HANDLE handle) {
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

// Runs `command`, does `meanwhile`, and waits for it; returns its exit status.
DWORD RunProgram(std::wstring command, HANDLE out, HANDLE err,
                 const std::function<void()>& meanwhile) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION child{};
    EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &child));
    if (meanwhile)
        meanwhile();
    ::WaitForSingleObject(child.hProcess, 60000);
    DWORD status = 1000;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);
    return status;
}

// Starts hold_probe on the list; returns its process once it holds the list.
HANDLE StartHold(const Hold& hold, const std::wstring& list) {
    std::wstring command = L"\"" SORVALE_HOLD_PROBE "\" \"" + list + L"\" " + hold.Share +
                           L" ready.txt " + hold.Milliseconds + L" after-temporary";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION probe{};
    EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &probe));
    ::CloseHandle(probe.hThread);
    for (int waited = 0; !test::fs::exists("ready.txt") && waited < 30000; waited += 10)
        ::Sleep(10);
    EXPECT_TRUE(test::fs::exists("ready.txt")) << "the probe does not hold the list";
    // The probe may not have closed it yet.
    std::error_code removing;
    for (int waited = 0; !test::fs::remove("ready.txt", removing) && removing && waited < 30000;
         waited += 10)
        ::Sleep(10);
    return probe.hProcess;
}

class FailureWords : public testing::TestWithParam<Case> {
protected:
    test::ScratchFolder folder;
};

TEST_P(FailureWords, SaysWhatIsWrong) {
    const Case& c = GetParam();
    // About a megabyte: more than a pipe or a stream's buffer takes.
    std::string items;
    for (int i = 0; i < 40000; ++i)
        items += "[item" + std::to_string(i) + "]\tcrystal_type=d\r\n";
    WriteFile("items.txt", items);
    WriteFile(kList, kOldList);
    if (c.Arrange)
        c.Arrange();

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE err = ::CreateFileW(L"err.txt", GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                     CREATE_ALWAYS, 0, nullptr);
    HANDLE out = nullptr, pipeEnd = nullptr;
    switch (c.Out) {
    case Out::File:
        out = ::CreateFileW(L"out.txt", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0,
                            nullptr);
        break;
    case Out::FullDisk:
        out = ::CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inherit, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE) << "no full device to write to";
        break;
    case Out::ClosedPipe:
        ASSERT_TRUE(::CreatePipe(&pipeEnd, &out, nullptr, 0));
        Inheritable(out);
        ::CloseHandle(pipeEnd);
        break;
    case Out::ReaderQuits:
        ASSERT_TRUE(::CreatePipe(&pipeEnd, &out, nullptr, 0));
        Inheritable(out);
        break;
    case Out::Disconnects: {
        const std::wstring name =
            L"\\\\.\\pipe\\sorvale-test-" + std::to_wstring(::GetCurrentProcessId());
        pipeEnd = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                     1, 0, 4096, 0, nullptr);
        ASSERT_NE(pipeEnd, INVALID_HANDLE_VALUE);
        out = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        break;
    }
    case Out::NotOpen:
        out = reinterpret_cast<HANDLE>(0x7ff0);
        break;
    }
    HANDLE probe = nullptr;
    if (c.Hold.Share != nullptr)
        probe = StartHold(c.Hold, WideFromUtf8(kList));

    // The scratch folder's full path, where a case names it.
    const auto withFolder = [](std::wstring text) {
        const std::wstring folderName = test::fs::current_path().wstring();
        for (std::size_t at; (at = text.find(L"%DIR%")) != std::wstring::npos;)
            text.replace(at, 5, folderName);
        return text;
    };
    std::string readBeforeQuitting;
    const auto readAndQuit = [&] {
        // Some of the list, then the reader goes while the program still writes.
        char part[100];
        DWORD got = 0;
        if (::ReadFile(pipeEnd, part, sizeof part, &got, nullptr))
            readBeforeQuitting.assign(part, got);
        // A server disconnects its clients, who then hear ERROR_PIPE_NOT_CONNECTED.
        if (c.Out == Out::Disconnects)
            ::DisconnectNamedPipe(pipeEnd);
        ::CloseHandle(pipeEnd);
    };
    const bool readerGoes = c.Out == Out::ReaderQuits || c.Out == Out::Disconnects;
    const DWORD status = RunProgram(L"\"" SORVALE_CLI_EXE "\" " + withFolder(c.Args), out, err,
                                    readerGoes ? std::function<void()>(readAndQuit) : nullptr);
    if (probe != nullptr) {
        ::TerminateProcess(probe, 0);
        ::WaitForSingleObject(probe, 10000);
        ::CloseHandle(probe);
    }
    if (c.Out != Out::NotOpen)
        ::CloseHandle(out);
    ::CloseHandle(err);

    EXPECT_EQ(status, static_cast<DWORD>(c.Status));
    EXPECT_EQ(ReadFile("err.txt"), Utf8FromWide(withFolder(WideFromUtf8(c.Err))));
    if (readerGoes) {
        EXPECT_TRUE(readBeforeQuitting.starts_with("item39999\r\n")) << readBeforeQuitting;
    }
    // Nothing is left behind, whatever happened.
    for (const std::string& name : folder.Names())
        EXPECT_FALSE(name.starts_with(".sorvale-")) << name;
    if (c.Then)
        c.Then();
}

std::string Reason(DWORD error) {
    return SystemReason(static_cast<int>(error));
}

void OldListStays() {
    EXPECT_EQ(ReadFile(kList), kOldList);
}

void NewListWritten() {
    EXPECT_NE(ReadFile(kList), kOldList);
    EXPECT_TRUE(ReadFile(kList).starts_with("item"));
}

// The items of items.txt as a list: the last first.
std::string ListOfItems() {
    std::string list;
    for (int i = 39999; i >= 0; --i)
        list += "item" + std::to_string(i) + "\r\n";
    return list;
}

// Standard output, in out.txt, is text that begins with `start`, with CR LF line ends only.
void ExpectWindowsText(const std::string& start) {
    const std::string text = ReadFile("out.txt");
    EXPECT_TRUE(text.starts_with(start)) << text;
    EXPECT_TRUE(text.ends_with("\r\n")) << text;
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
        EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare LF at " << at;
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
}

DWORD AttributesOfList() {
    return ::GetFileAttributesW(WideFromUtf8(kList).c_str()) &
           (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
}

void SetAttributesOfList(DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(kList).c_str(), attributes));
}

const std::string kStandardOutput = "sorvale-cli: Cannot write to standard output: ";
const std::string kCannotCreate = "sorvale-cli: Cannot create file \"" + kList + "\". ";

// A table, a case a row.
// clang-format off
const Case kCases[] = {
    // Standard output that cannot take what is written: the C library's error numbers are
    // not Windows' (28 would read "The printer is out of paper.", 22 "Bad command.").
    {"help_to_a_full_disk", {}, L"--help", Out::FullDisk, {}, 1,
     kStandardOutput + Reason(ERROR_DISK_FULL) + "\n", {}},
    {"list_to_a_full_disk", {}, L"-o - items.txt", Out::FullDisk, {}, 1,
     kStandardOutput + Reason(ERROR_DISK_FULL) + "\n", {}},
    // A pipe whose reader has gone ends the program quietly, with a status that is not 0, as
    // SIGPIPE does elsewhere.
    {"list_to_a_closed_pipe", {}, L"-o - items.txt", Out::ClosedPipe, {}, 1, "", {}},
    {"help_to_a_closed_pipe", {}, L"--help", Out::ClosedPipe, {}, 1, "", {}},
    {"list_to_a_reader_that_quits", {}, L"-o - items.txt", Out::ReaderQuits, {}, 1, "", {}},
    {"list_to_a_pipe_that_is_disconnected", {}, L"-o - items.txt", Out::Disconnects, {}, 1, "", {}},
    // Help and the version are text: CR LF in a file. A list keeps its own bytes.
    {"help_into_a_file", {}, L"--help", Out::File, {}, 0, "", [] { ExpectWindowsText("Writes the names of every item"); }},
    {"version_into_a_file", {}, L"--version", Out::File, {}, 0, "",
     [] { ExpectWindowsText("sorvale-cli "); }},
    {"list_into_a_file", {}, L"-q -o - items.txt", Out::File, {}, 0, "",
     [] { EXPECT_EQ(ReadFile("out.txt"), ListOfItems()); }},
    {"standard_output_not_open", {}, L"--help", Out::NotOpen, {}, 1,
     kStandardOutput + Reason(ERROR_INVALID_HANDLE) + "\n", {}},
    // The list's name.
    {"list_name_is_a_folder",
     [] {
         test::fs::remove(kList);
         test::fs::create_directory(kList);
     },
     L"items.txt", Out::File, {}, 1, kCannotCreate + "It is a folder, not a file.\n", {}},
    {"list_is_read_only", [] { SetAttributesOfList(FILE_ATTRIBUTE_READONLY); }, L"items.txt",
     Out::File, {}, 1, kCannotCreate + "The file is read-only.\n",
     [] {
         OldListStays();
         SetAttributesOfList(FILE_ATTRIBUTE_NORMAL);
     }},
    // Held by another program that does not let others delete it: waited for a while (a
    // virus scanner lets go in a moment), then the user is told.
    {"list_held_a_moment", {}, L"items.txt", Out::File, {L"rw", L"500"}, 0,
     kList + ": 40000 items\n", NewListWritten},
    {"list_held_open", {}, L"items.txt", Out::File, {L"rw", L"10000"}, 1,
     kCannotCreate + "The file is open in another program. Close it there and try again.\n",
     OldListStays},
    // The input.
    {"input_is_a_folder", [] { test::fs::create_directory("data"); }, L"data", Out::File, {}, 1,
     "sorvale-cli: data: It is a folder, not a file.\n", {}},
    {"input_is_the_console", {}, L"CON", Out::File, {}, 1,
     "sorvale-cli: CON: It is a device, not a file.\n", {}},
    {"input_is_a_volume", {}, L"\\\\.\\C:", Out::File, {}, 1,
     "sorvale-cli: \\\\.\\C:: It is a device, not a file.\n", {}},
    // \\.\ with a drive letter and a path is a file's path, not a device's.
    {"input_missing_in_device_form", {}, L"\\\\.\\%DIR%\\missing.txt", Out::File, {}, 1,
     "sorvale-cli: \\\\.\\%DIR%\\missing.txt: File not found\n", {}},
    {"input_in_device_form", {}, L"\\\\.\\%DIR%\\items.txt", Out::File, {}, 0,
     kList + ": 40000 items\n", NewListWritten},
    // What the new list keeps of the old one; it is marked as changed for backups.
    {"hidden_list_stays_hidden",
     [] { SetAttributesOfList(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE); }, L"items.txt",
     Out::File, {}, 0, kList + ": 40000 items\n",
     [] {
         NewListWritten();
         EXPECT_EQ(AttributesOfList(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
     }},
    {"backed_up_list_is_marked_changed", [] { SetAttributesOfList(FILE_ATTRIBUTE_HIDDEN); },
     L"items.txt", Out::File, {}, 0, kList + ": 40000 items\n",
     [] { EXPECT_EQ(AttributesOfList(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE); }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FailureWords, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace sorvale
