// The main window and the program's start-up.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "DesktopCommand.h"

#include <shellapi.h>

#include <vector>

class AboutWindow;

class MainWindow : public TForm {
public:
    // The controls' identifiers; creation order is tab order.
    enum : int {
        IdPathLabel = 101,
        IdPathBox,
        IdChooseButton,
        IdMakeListButton,
        IdAboutButton,
        IdGradeGroup,
        IdGradeButtons, // six, in the grade table's order: "No-Grade" first
        IdLastGradeButton = IdGradeButtons + 5,
    };

    // `about` is the About window that the About command shows.
    explicit MainWindow(AboutWindow* about = nullptr);
    void SetAboutWindow(AboutWindow* about) { about_ = about; }

    HWND pathBox, pathLabel, chooseButton, makeListButton, aboutButton, gradeGroup;
    HWND gradeButtons[6]; // in the grade table's order
    TOpenDialog openDialog;

    void chooseFile();
    void makeList();
    void showAbout();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK GradeProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR form);
    std::vector<sorvale::desktop::GradeButton> GradeButtons() const;
    // Checks and focuses the grade an arrow key moves to from `from`.
    void MoveGrade(HWND from, int step);
    void OnCommand(int id, int code);
    void OnDropFiles(HDROP drop);
    void OnRadioClicked(int id);

    AboutWindow* about_;
};

// Start-up: the application, the main window, the hidden About window, the message loop.
int RunSorvale(int show);
