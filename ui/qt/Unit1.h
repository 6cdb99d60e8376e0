// The main window, the open-file dialog it keeps, and the program's start-up.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "ItemList.h"
#include "ui_Unit1.h"

#include <QWidget>

class TForm2;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // `about` is the About window that the About command shows.
    explicit TForm1(TForm2* about = nullptr, QWidget* parent = nullptr);
    void SetAboutWindow(TForm2* about) { about_ = about; }

    Ui::TForm1 ui;
    TOpenDialog OpenDialog1;
    // The last list made, kept until the next one.
    sorvale::NameList ListBuffer;

public slots:
    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Checks and focuses the next enabled grade after `from` in screen order, `step` = 1
    // downwards, -1 upwards; at either end the check stays.
    void MoveGrade(QRadioButton* from, int step);

    TForm2* about_;
};

// Start-up: the application, the main window, the hidden About window, the event loop.
int RunSorvale(int argc, char** argv);
