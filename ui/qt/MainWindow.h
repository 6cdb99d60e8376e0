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
#include <stop_token>
#include <vector>

class AboutWindow;

class MainWindow : public QWidget {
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
    bool running() const { return running_; }

    Ui::MainWindow ui;
    // The grades in the grade table's order, "No-Grade" first.
    std::array<QRadioButton*, sorvale::GradeTable.size()> gradeButtons;
    OpenFileDialog openDialog;

public slots:
    void chooseFile();
    // Makes the list; nothing while one is being made.
    void makeList();
    // Stops the list being made: nothing is written and the old list stays.
    void cancelRun();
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
    // While a list is made Make List is Cancel, the other controls are disabled and drops
    // are refused.
    void setBusy(bool busy);
    // The line under the controls: what was written and where, or nothing.
    void showStatus(const sorvale::desktop::MadeList& made);
    void clearStatus();
    // Lays the window out for its font, its texts and the status line's words, which show
    // whole: on two lines where one is too narrow for them.
    void fitStatus();

    AboutWindow* about_;
    std::filesystem::path chosen_;
    bool running_ = false;       // a list is being made
    std::stop_source stop_;      // of the run under way
    bool closeAfterRun_ = false; // the window was closed during the run
    QString makeListText_;       // the button's text when no list is being made
    QPointer<QWidget> focusBeforeRun_;
    std::filesystem::path listFolder_; // where the list on the status line is
    StatusWords status_;               // its words, in full
};

// Start-up: the command line, the application, the main window, the hidden About window,
// the event loop.
int RunSorvale(int argc, char** argv);
