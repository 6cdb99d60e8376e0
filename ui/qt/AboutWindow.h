// The About window: usage notes and credits.
#pragma once

#include "ui_AboutWindow.h"

#include <QDialog>

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);

    Ui::AboutWindow ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};
