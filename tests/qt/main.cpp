// Runs the tests of the windows, one QTest class after the other, in one application.
#include "Forms.h"
#include "Languages.h"

int RunCommandsTest(int argc, char** argv);
int RunFormsTest(int argc, char** argv);
int RunEveryUserTest(int argc, char** argv);
int RunRunTest(int argc, char** argv);

int main(int argc, char** argv) {
    // In the language of the locale the test is run under, where it asks so: the forms'
    // texts then are that language's.
    const bool translated = qEnvironmentVariableIsSet("SORVALE_TESTS_IN_USERS_LANGUAGE");
    if (translated)
        UseUserLanguage();
    Application app(argc, argv);
    if (translated)
        InstallTranslators();
    // The windows take the application's font: the tests start at the designed size, 8
    // point, in the platform's family; those of other sizes set their own.
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
    // Run again on a screen of another scale (QT_SCALE_FACTOR), the forms' tests alone.
    if (qEnvironmentVariableIsSet("SORVALE_FORMS_TESTS_ONLY"))
        return RunFormsTest(argc, argv);
    const int commands = RunCommandsTest(argc, argv);
    const int forms = RunFormsTest(argc, argv);
    const int everyUser = RunEveryUserTest(argc, argv);
    const int run = RunRunTest(argc, argv);
    for (const int status : {commands, forms, everyUser, run}) {
        if (status != 0)
            return status;
    }
    return 0;
}
