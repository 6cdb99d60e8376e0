// The main window, the open-file dialog it keeps, and the program's start-up.
#pragma once

#include "DesktopCommand.h"
#include "Dialogs.h"
#include "Forms.h"
#include "ui_MainWindow.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <filesystem>
#include <vector>

class AboutWindow;

class MainWindow : public QWidget, private sorvale::desktop::RunWindow {
    Q_OBJECT

public:
    // `about` is the About window that the About command shows.
    explicit MainWindow(AboutWindow* about = nullptr, QWidget* parent = nullptr);
    void setAboutWindow(AboutWindow* about) { about_ = about; }

    // Takes `file` as if it were confirmed in the open-file dialog: the path box shows it
    // and Make List reads it.
    void choose(const std::filesystem::path& file);
    // The file Make List reads: the one chosen last, by its full path; empty before any.
    const std::filesystem::path& chosenFile() const { return chosen_; }
    // Whether a list is being made.
    bool running() const { return run_.State() != sorvale::desktop::RunState::Ready; }
    // The run's rules, which this window follows and paints.
    sorvale::desktop::RunController& runController() { return run_; }

    Ui::MainWindow ui;
    // The grades in the grade table's order, "No-Grade" first.
    std::array<QRadioButton*, sorvale::GradeTable.size()> gradeButtons;
    OpenFileDialog openDialog;

public slots:
    void chooseFile();
    // Makes the list; nothing while one is being made.
    void runMakeList();
    // The Make List button, which is Cancel during a run: it stops the run, nothing is
    // written and the old list stays.
    void onMakeListPressed();
    void showAbout();
    // Opens the folder of the list written last.
    void openListFolder();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<sorvale::desktop::GradeButton> buttonStates() const;
    // Checks and focuses the grade an arrow key moves to from `from`.
    void moveGrade(QRadioButton* from, int step);
    // Tab reaches the grades at the checked one only.
    void keepTabOnCheckedGrade();
    // What the run's controller says the window shows: during a run Make List is Cancel,
    // the other controls are disabled, drops are refused and the window looks busy.
    void Show(const sorvale::desktop::RunView& view) override;
    // During a run: the window repaints and takes Cancel and Esc, nothing else.
    void Serve() override;
    // The line under the controls; told to screen readers when `tell`.
    void showStatus(const sorvale::desktop::StatusLine& line, bool tell);
    // Lays the window out for its font, its texts and the status line's words, which show
    // whole: on two lines where one is too narrow for them.
    void fitStatus();

    AboutWindow* about_;
    std::filesystem::path chosen_;
    sorvale::desktop::RunController run_{*this};
    QWidget* announcement_; // what screen readers are told at the end of a run
    bool busyShown_ = false; // the window shows a run
    QString makeListText_;   // the button's text when no list is being made
    QPointer<QWidget> focusBeforeRun_;
    std::filesystem::path listFolder_; // where the list on the status line is
    StatusWords status_;               // its words, in full
};

// Where the application is first made to read the command line.
struct StartPlatform {
    // Set when it is made on a stand-in for the platform the windows would be shown on:
    // puts that one back, to make the application again there.
    void (*LeaveStandIn)() = nullptr;
    // Set when there is no display to show the windows on: once the command line is
    // answered, it is said on standard error and the program ends with status 1.
    const char* WithoutDisplay = nullptr;
};

// Start-up: the application, the command line (what Qt leaves of it), the main window,
// the hidden About window, the event loop.
int RunSorvale(int argc, char** argv, const StartPlatform& platform = {});
