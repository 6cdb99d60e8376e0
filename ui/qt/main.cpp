#include "DesktopCommand.h"
#include "Languages.h"
#include "MainWindow.h"
#include "StartArguments.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Whether the command line chooses a platform or a display for Qt to try ("-platform",
// "-display", with one dash or two, the value after it or after "=").
bool ChoosesAPlatform(int argc, char** argv) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        std::string_view word = argv[i];
        if (word.starts_with("--"))
            word.remove_prefix(1);
        word = word.substr(0, word.find('='));
        if (word == "-platform" || word == "-display")
            return true;
    }
    return false;
}

// Qt's fatal message when no platform could be started (a display that cannot be reached)
// is followed by an abort: the program says what it lacks and ends with status 1 instead.
// Every other message goes where it went before.
QtMessageHandler qtHandler = nullptr;
// Whether Qt runs on the offscreen platform only to take its options out: what it says of
// that stand-in is not the user's business.
bool offscreenStandIn = false;
// The platform asked for before the stand-in took its place, to be put back.
QByteArray givenPlatform;
bool platformGiven = false;

void LeaveStandIn() {
    if (platformGiven)
        qputenv("QT_QPA_PLATFORM", givenPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    offscreenStandIn = false;
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs(sorvale::Tr(kDisplayFailed), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (qtHandler != nullptr && !(offscreenStandIn && type != QtFatalMsg))
        qtHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    // Qt takes its own options (-style, -platform, ...) out of the command line as the
    // application is made, and the program parses what is left, once. Where no window is
    // to be shown (--help or --version is asked for), or there is no display and no
    // platform is chosen for Qt, the application is first made on Qt's offscreen platform,
    // which ships with Qt's GUI library: the command line is answered without a display.
    // Without one, what is left to do is said in one line of the program's own, with
    // status 1, rather than Qt's abort. All of it in the user's language.
    UseUserLanguage();
    std::vector<std::filesystem::path> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]); // bytes, as the system gives them
    const bool display = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ||
                         IsSet("QT_QPA_PLATFORM") || ChoosesAPlatform(argc, argv);
    StartPlatform platform;
    if (!display || sorvale::desktop::AsksForHelpOrVersion(arguments)) {
        givenPlatform = qgetenv("QT_QPA_PLATFORM");
        platformGiven = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        offscreenStandIn = true;
        platform.LeaveStandIn = LeaveStandIn;
    }
    if (!display)
        platform.WithoutDisplay = sorvale::Tr(kNoDisplay);
    qtHandler = qInstallMessageHandler(OnQtMessage);
    return RunSorvale(argc, argv, platform);
}
