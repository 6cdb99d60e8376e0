// What the tests of the Qt windows share: answering modal dialogs, and a fixture with both
// forms. They drive the real windows with QTest. Modal dialogs are answered by a timer that
// waits for the dialog to open, looks at it and closes it, so no test ever blocks on one.
#pragma once

#include "AboutWindow.h"
#include "DesignedWindows.h"
#include "HeldRun.h"
#include "ItemList.h"
#include "MainWindow.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

using sorvale::test::Arrow;
using sorvale::test::ReadFile;
using sorvale::test::ScratchFolder;
using sorvale::test::WriteFile;
namespace fs = std::filesystem;

// Calls `answer` with the next modal window once it is open. Returns a flag that tells
// whether that happened.
inline std::shared_ptr<bool> AnswerNextModal(std::function<void(QWidget*)> answer) {
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, clock] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *answered = true;
            answer(modal);
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return answered;
}

// Answers the open-file dialog with `name`, or cancels it when `name` is empty.
inline std::shared_ptr<bool> AnswerFileDialog(const QString& name) {
    return AnswerNextModal([name](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog != nullptr, "the modal window is not a file dialog");
        if (name.isEmpty()) {
            dialog->reject();
        } else {
            // As a user does: type the name, press Open.
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit != nullptr);
            edit->setText(QFileInfo(name).absoluteFilePath());
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

// Answers the open-file dialog as a user does with the keyboard: types `name` (in the
// folder it opens in, set to the current one: it opens where the last one was left), sees
// it offered below, and presses Enter, which takes the typed name.
inline std::shared_ptr<bool> TypeNameInFileDialog(const QString& name) {
    return AnswerNextModal([name](QWidget* modal) {
        auto* dialog = static_cast<QDialog*>(modal);
        // Closed whatever fails below, so that the test goes on.
        const auto closed = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit != nullptr && edit->completer() != nullptr);
        static_cast<QFileDialog*>(dialog)->setDirectory(QDir::currentPath());
        QTest::keyClicks(edit, name);
        // The completions come as the folder is read.
        QTRY_VERIFY(edit->completer()->popup()->isVisible());
        // The list has the keyboard while it is shown; nothing is picked in it, so Enter is
        // for the dialog, which takes the name.
        edit->completer()->popup()->setCurrentIndex({});
        QTest::keyClick(edit->completer()->popup(), Qt::Key_Return);
        QTRY_VERIFY2(!dialog->isVisible(), qPrintable("the dialog still shows " + edit->text()));
    });
}

struct Box {
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

// Reads the next message box and presses its OK.
inline std::shared_ptr<bool> AnswerMessageBox(Box& seen) {
    return AnswerNextModal([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box != nullptr, "the modal window is not a message box");
        seen = {box->text(), box->icon(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
    });
}

// While it lives, closes any modal window as soon as it opens, and tells whether one did.
class ModalWatch {
public:
    ModalWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        timer_.start(10);
    }
    bool opened = false;

private:
    QTimer timer_;
};

// A file whose list takes several progress calls to make: three steps' worth of C-Grade
// items, then one of D-Grade, "last".
inline void WriteLongItemData(const fs::path& name) {
    std::string big;
    while (big.size() < 3 * sorvale::kProgressStep)
        big += "[filler item with a longish name]\tcrystal_type=c\r\n";
    big += "[last]\tcrystal_type=d\r\n";
    WriteFile(name, big);
}

inline QString Absolute(const QString& name) {
    return QFileInfo(name).absoluteFilePath();
}

inline std::string ListOf(const char* path, std::size_t grade) {
    const std::string_view key = sorvale::GradeTable[grade].Key;
    return sorvale::ReadItemLists(fs::path(path), std::span(&key, 1)).Lists.front().Text();
}

// Both forms, the main one shown, over a scratch folder that holds the sample item data
// (itemdata.txt) and a one-item file (other.txt); for the test classes to derive from.
class WindowFixture {
protected:
    void SetUpWindows() {
        folder = std::make_unique<ScratchFolder>();
        fs::copy_file(SORVALE_EXAMPLE_ITEMDATA, "itemdata.txt");
        WriteFile("other.txt", "[other]\tcrystal_type=d\r\n");
        aboutWindow = std::make_unique<AboutWindow>();
        mainWindow = std::make_unique<MainWindow>(aboutWindow.get());
        heldRun = {};
        mainWindow->runController().Watch(&heldRun);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
    }

    void TearDownWindows() {
        mainWindow.reset();
        aboutWindow.reset();
        folder.reset();
    }

    std::unique_ptr<ScratchFolder> folder;
    std::unique_ptr<AboutWindow> aboutWindow;
    std::unique_ptr<MainWindow> mainWindow;
    // Where a test holds the main window's runs.
    sorvale::test::HeldRun heldRun;

    void ChooseFile(const QString& name) {
        const auto answered = AnswerFileDialog(name);
        QTest::mouseClick(mainWindow->ui.chooseButton, Qt::LeftButton);
        QVERIFY(*answered);
    }

    // Drops `file` on the main window, as a file manager does.
    void DropFile(const QString& file) {
        DropFile(fs::path(QFile::encodeName(file).toStdString()));
    }
    void DropFile(const fs::path& file) {
        const Dropped dropped = Drop(file);
        QVERIFY(dropped.EnterAccepted);
        QVERIFY(dropped.DropAccepted);
    }

    // Whether the window took a drag of `file` over it, and then its drop.
    struct Dropped {
        bool EnterAccepted, DropAccepted;
    };
    // The name's bytes as a file manager sends them: percent-encoded in a file URL. A drop
    // from another program hands over the list as sent (Qt's own mime data would turn it
    // into URLs at once).
    Dropped Drop(const fs::path& file) {
        class FromAnotherProgram : public QMimeData {
        public:
            explicit FromAnotherProgram(QByteArray list) : list_(std::move(list)) {}
            QStringList formats() const override { return {"text/uri-list"}; }
            bool hasFormat(const QString& type) const override { return type == "text/uri-list"; }

        protected:
            QVariant retrieveData(const QString& type, QMetaType) const override {
                return type == "text/uri-list" ? QVariant(list_) : QVariant();
            }

        private:
            QByteArray list_;
        } data("file://" + QByteArray::fromStdString(file.native()).toPercentEncoding("/") +
               "\r\n");
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mainWindow.get(), &enter);
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mainWindow.get(), &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }

    void ExpectSelectTheFile() {
        Box seen;
        const auto answered = AnswerMessageBox(seen);
        QTest::mouseClick(mainWindow->ui.makeListButton, Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(seen.Text, QString("Select the file"));
        QCOMPARE(seen.Icon, QMessageBox::Information);
        QCOMPARE(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};
