// The main window, the open-file dialog it keeps, and the program's start-up.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "DesktopCommand.h"
#include "ui_MainWindow.h"

#include <QWidget>

#include <array>
#include <vector>

class AboutWindow;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // `about` is the About window that the About command shows.
    explicit MainWindow(AboutWindow* about = nullptr, QWidget* parent = nullptr);
    void SetAboutWindow(AboutWindow* about) { about_ = about; }

    Ui::MainWindow ui;
    // The grades in the grade table's order, "No-Grade" first.
    std::array<QRadioButton*, 6> gradeButtons;
    TOpenDialog openDialog;

public slots:
    void chooseFile();
    void makeList();
    void showAbout();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<sorvale::desktop::GradeButton> GradeButtons() const;
    // Checks and focuses the grade an arrow key moves to from `from`.
    void MoveGrade(QRadioButton* from, int step);

    AboutWindow* about_;
};

// Start-up: the application, the main window, the hidden About window, the event loop.
int RunSorvale(int argc, char** argv);
