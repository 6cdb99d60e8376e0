#include "DesktopCommand.h"
#include "Languages.h"
#include "MainWindow.h"
#include "Version.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the program says when it has nowhere to show its windows, instead of Qt's abort.
constexpr const char* kNoDisplay = sorvale::TrMark(
    "sorvale: the desktop program needs a display (none is set); without one, run "
    "sorvale-cli: sorvale-cli ITEMDATA [-g GRADE] (sorvale-cli --help for more)\n");
constexpr const char* kDisplayFailed = sorvale::TrMark(
    "sorvale: the desktop program could not open the display (see Qt's reason above); "
    "sorvale-cli needs none: sorvale-cli ITEMDATA [-g GRADE] (sorvale-cli --help for more)\n");

// The program's texts and Qt's in the user's language, once the application is made.
Q_COREAPP_STARTUP_FUNCTION(InstallTranslators)

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The option of Qt's (QGuiApplication's, those of X11 and QApplication's) that `word`
// is, with one dash (Qt takes two as well); empty when it is none. Qt takes these out of
// argv when it starts.
std::string_view QtOption(std::string_view word) {
    static constexpr std::array<std::string_view, 24> options = {
        "-platform",      "-platformpluginpath",
        "-platformtheme", "-plugin",
        "-qmljsdebugger", "-qwindowgeometry",
        "-qwindowicon",   "-qwindowtitle",
        "-reverse",       "-session",
        "-display",       "-geometry",
        "-title",         "-icon",
        "-name",          "-visual",
        "-ncols",         "-cmap",
        "-nograb",        "-dograb",
        "-style",         "-stylesheet",
        "-widgetcount",   "-fontengine"};
    if (word.starts_with("--"))
        word.remove_prefix(1);
    if (const auto equals = word.find('='); equals != std::string_view::npos)
        word = word.substr(0, equals);
    for (const std::string_view option : options) {
        if (word == option)
            return option;
    }
    return {};
}

// Qt's fatal message when no platform could be started (a display that cannot be reached)
// is followed by an abort: the program says what it lacks and ends with status 1 instead.
// Every other message goes where it went before.
QtMessageHandler qtHandler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs(sorvale::Tr(kDisplayFailed), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (qtHandler != nullptr)
        qtHandler(type, context, text);
}

// Without a display, and with no platform chosen for Qt, the program cannot start: it
// says so in one line and ends with status 1, after --help and --version have been
// answered and a usage error told. Returns -1 when the program is to start as usual.
int WithoutDisplay(int argc, char** argv) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"))
        return -1;
    bool qtOptions = false;
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view option = QtOption(argv[i]);
        // A platform or a display chosen on the command line is Qt's to try.
        if (option == "-platform" || option == "-display")
            return -1;
        qtOptions = qtOptions || !option.empty();
    }
    if (qtOptions) {
        // The other arguments cannot be judged before Qt has taken its own out.
        std::fputs(sorvale::Tr(kNoDisplay), stderr);
        return 1;
    }
    std::vector<std::filesystem::path> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]); // bytes, as the system gives them
    const auto request =
        sorvale::desktop::ParseStartArguments(arguments, "sorvale", SORVALE_VERSION);
    switch (request.What) {
    case sorvale::desktop::StartRequest::Kind::Help:
    case sorvale::desktop::StartRequest::Kind::Version:
        return -1; // answered before Qt starts
    case sorvale::desktop::StartRequest::Kind::UsageError:
        std::fputs(request.Text.c_str(), stderr);
        return 2;
    case sorvale::desktop::StartRequest::Kind::Start:
        break;
    }
    std::fputs(sorvale::Tr(kNoDisplay), stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // The user's language, also for --help and the messages before Qt starts.
    UseUserLanguage();
    if (const int status = WithoutDisplay(argc, argv); status >= 0)
        return status;
    qtHandler = qInstallMessageHandler(OnQtMessage);
    return RunSorvale(argc, argv);
}
