// The main window and the program's start-up.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "ItemList.h"

#include <shellapi.h>

class TForm2;

class TForm1 : public TForm {
public:
    // The controls' identifiers; creation order is tab order.
    enum : int {
        IdLabel1 = 101,
        IdEdit1,
        IdSpeedButton1,
        IdBitBtn1,
        IdBitBtn2,
        IdGroupBox1,
        IdRadioButton1,
        IdRadioButton2,
        IdRadioButton3,
        IdRadioButton4,
        IdRadioButton5,
        IdRadioButton6,
    };

    // `about` is the About window that the About command shows.
    explicit TForm1(TForm2* about = nullptr);
    void SetAboutWindow(TForm2* about) { about_ = about; }

    HWND Edit1, Label1, SpeedButton1, BitBtn1, BitBtn2, GroupBox1;
    HWND RadioButton[6]; // RadioButton1 to RadioButton6
    TOpenDialog OpenDialog1;
    // The last list made, kept until the next one.
    sorvale::NameList ListBuffer;

    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK GradeProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR form);
    // Checks and focuses the next enabled grade after `from` in screen order, `step` = 1
    // downwards, -1 upwards; at either end the check stays.
    void MoveGrade(HWND from, int step);
    void OnCommand(int id, int code);
    void OnDropFiles(HDROP drop);
    void OnRadioClicked(int id);

    TForm2* about_;
};

// Start-up: the application, the main window, the hidden About window, the message loop.
int RunSorvale(int show);
