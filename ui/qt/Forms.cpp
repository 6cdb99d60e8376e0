#include "Forms.h"

#include "Dialogs.h"
#include "ItemList.h"
#include "Version.h"
#include "ui_AboutWindow.h"
#include "ui_MainWindow.h"

#include <QDialog>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Enter or Return on a focused button presses it, as Space does, the way Windows has it.
class PressOnEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QAbstractButton*>(watched)->animateClick();
                return true;
            }
        }
        return false;
    }
};

// Lays a form out again when its font or style changes.
class LayOutOnChange : public QObject {
public:
    LayOutOnChange(QObject* parent, std::function<void()> layOut)
        : QObject(parent), layOut_(std::move(layOut)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            layOut_();
        return false;
    }

private:
    std::function<void()> layOut_;
};

// The width a push button needs to show `text` whole, in its font and style.
int ButtonNeed(const QAbstractButton* button, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    const QSize contents = button->fontMetrics().size(Qt::TextShowMnemonic, text);
    return button->style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, contents, button)
        .width();
}

// The width a group box needs for its whole title: the title where the style draws it, with
// as much frame after it as before.
int GroupTitleNeed(const QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.rect = QRect(0, 0, 4 * (group->fontMetrics().horizontalAdvance(option.text) + 100),
                        group->height());
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    // The title, the room before it again after it, and a piece of the frame's top beyond,
    // so that the frame is seen to go on (as on Windows): the style may put the title at the
    // very edge.
    const int piece = group->fontMetrics().averageCharWidth();
    return 2 * std::max(title.left(), 0) + title.width() + piece;
}

QRect ToRect(const sorvale::desktop::Place& place) {
    return {place.Left, place.Top, place.Width, place.Height};
}

} // namespace

void PrepareForm(QWidget* form, std::function<void()> layOut) {
    auto* enter = new PressOnEnter(form);
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))
            button->installEventFilter(enter);
    }
    if (layOut)
        form->installEventFilter(new LayOutOnChange(form, std::move(layOut)));
}

sorvale::desktop::LayoutFont LayoutFontOf(const QWidget* widget) {
    // The size in points the theme asks for; a font given in pixels is turned into points
    // at the screen's DPI. Qt's own scaling (200 %) is in the pixels already: the layout
    // is in Qt's device-independent pixels.
    const QFont font = widget->font();
    const double dpi = widget->logicalDpiY() > 0 ? widget->logicalDpiY() : 96;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72 / dpi;
    // Line spacing as text is laid out, in fractions of a pixel, rounded up.
    return {sorvale::desktop::FontScale(points, dpi), widget->fontMetrics().height(),
            static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing()))};
}

std::array<QRadioButton*, sorvale::desktop::kGrades>
MakeGradeButtons(QGroupBox* group, QWidget* before, QWidget* after) {
    std::array<QRadioButton*, sorvale::desktop::kGrades> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const sorvale::GradeOption& grade = sorvale::GradeTable[i];
        // Named as the designed forms name them: gradeNone, gradeD, ...
        QString word = QString::fromUtf8(grade.Word);
        word[0] = word[0].toUpper();
        auto* button = new QRadioButton(QString::fromUtf8(grade.Caption), group);
        button->setObjectName("grade" + word);
        button->setEnabled(i != sorvale::kNoGrade);
        button->setChecked(i == sorvale::kDefaultGrade);
        buttons[i] = button;
    }
    // In tab order "No-Grade" first, then from the bottom up, as the designed forms have
    // them; Tab reaches the checked one only.
    // (Qt orders only widgets that take the focus: `after`, the status line, does not yet.)
    const Qt::FocusPolicy policy = after->focusPolicy();
    after->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = before;
    for (std::size_t n = 0; n < buttons.size(); ++n) {
        QWidget* next = buttons[n == 0 ? 0 : buttons.size() - n];
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    QWidget::setTabOrder(previous, after);
    after->setFocusPolicy(policy);
    return buttons;
}

void LayOutMainWindow(QWidget* form, Ui::MainWindow& ui,
                      const std::array<QRadioButton*, sorvale::desktop::kGrades>& grades,
                      const StatusWords& status, const QString& busyText) {
    using sorvale::desktop::MainControl;
    sorvale::desktop::MainTexts texts;
    texts.PathLabel = ui.pathLabel->sizeHint().width();
    texts.ChooseButton = ui.chooseButton->sizeHint().width();
    texts.MakeListButton = std::max(ButtonNeed(ui.makeListButton, ui.makeListButton->text()),
                                    ButtonNeed(ui.makeListButton, busyText));
    texts.AboutButton = ButtonNeed(ui.aboutButton, ui.aboutButton->text());
    texts.GradeGroupTitle = GroupTitleNeed(ui.gradeGroup);
    for (std::size_t i = 0; i < grades.size(); ++i)
        texts.Grades[i] = grades[i]->sizeHint().width();
    const sorvale::desktop::StatusLines lines = sorvale::desktop::WrapStatus(status.Line);
    const QFontMetrics metrics = ui.statusLine->fontMetrics();
    // The label's own margins around its text.
    const int margins = ui.statusLine->width() - ui.statusLine->contentsRect().width();
    if (!status.Line.Empty()) {
        // Nothing before the list's name (languages that name it first): no first line to
        // break off, and the line is one line as wide as it needs.
        texts.StatusBefore =
            lines.First.empty()
                ? 0
                : metrics.horizontalAdvance(QString::fromLocal8Bit(lines.First) + ' ') + margins;
        texts.StatusRest = metrics.horizontalAdvance(QString::fromLocal8Bit(lines.Before) +
                                                     status.Link() + status.After()) +
                           margins;
    }
    sorvale::desktop::LayoutFont font = LayoutFontOf(form);
    if (!status.Line.Empty()) {
        // Its words as the label lays them out, on one line and on two, leading and rounding
        // included: letters the font lacks come from another, which may be taller (Chinese).
        QTextDocument probe;
        probe.setDefaultFont(ui.statusLine->font());
        probe.setDocumentMargin(0);
        probe.setPlainText(QString::fromLocal8Bit(status.Line.Text()));
        font.LineHeight =
            std::max(font.LineHeight, static_cast<int>(std::ceil(probe.size().height())));
        probe.setHtml(QString::fromLocal8Bit(lines.First).toHtmlEscaped() + "x<br>x" +
                      (QString::fromLocal8Bit(lines.Before) + status.Link() + status.After())
                          .toHtmlEscaped());
        font.LineSpacing = static_cast<int>(std::ceil(probe.size().height() / 2));
    }
    const sorvale::desktop::MainLayout layout =
        sorvale::desktop::LayOutMainWindow(font, texts, form->width());

    ui.pathLabel->setGeometry(ToRect(layout[MainControl::PathLabel]));
    ui.pathBox->setGeometry(ToRect(layout[MainControl::PathBox]));
    ui.chooseButton->setGeometry(ToRect(layout[MainControl::ChooseButton]));
    ui.makeListButton->setGeometry(ToRect(layout[MainControl::MakeListButton]));
    ui.aboutButton->setGeometry(ToRect(layout[MainControl::AboutButton]));
    ui.gradeGroup->setGeometry(ToRect(layout[MainControl::GradeGroup]));
    for (std::size_t i = 0; i < grades.size(); ++i)
        grades[i]->setGeometry(
            ToRect(layout.Controls[static_cast<std::size_t>(MainControl::FirstGrade) + i]));
    ui.statusLine->setGeometry(ToRect(layout.StatusLine));
    ui.statusLine->setWordWrap(false);
    if (status.Line.Empty()) {
        ui.statusLine->clear();
    } else if (status.Line.Link.empty()) {
        // Words alone, with no list to open: how far a run is, or what came of it.
        ui.statusLine->setText((status.Before() + status.After()).toHtmlEscaped());
    } else {
        const QString link = "<a href=\"list\">" + status.Link().toHtmlEscaped() + "</a>" +
                             status.After().toHtmlEscaped();
        ui.statusLine->setText(layout.StatusWraps
                                   ? QString::fromLocal8Bit(lines.First).toHtmlEscaped() + "<br>" +
                                         QString::fromLocal8Bit(lines.Before).toHtmlEscaped() + link
                                   : status.Before().toHtmlEscaped() + link);
    }
    // Grows to hold it all (setMinimumSize resizes a smaller window), never smaller.
    form->setMinimumSize(layout.MinimumWidth, layout.MinimumHeight);
}

void LayOutAboutWindow(QDialog* form, Ui::AboutWindow& ui) {
    const QFontMetrics metrics = ui.notes->fontMetrics();
    const QStringList lines = ui.notes->toPlainText().split('\n');
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // As the memo lays its text out, letters of other fonts (Chinese, Korean) included.
    widest = std::max(widest, static_cast<int>(std::ceil(ui.notes->document()->idealWidth())));
    sorvale::desktop::AboutTexts texts;
    // The memo's frame and the document's margins on either side.
    texts.NotesWidth = widest + 2 * ui.notes->frameWidth() +
                       2 * static_cast<int>(ui.notes->document()->documentMargin()) + 2;
    texts.NotesLines = static_cast<int>(lines.size());
    texts.Version = ui.versionLine->sizeHint().width();
    texts.CloseButton =
        ButtonNeed(ui.closeButton, ui.closeButton->text()) + ui.closeButton->iconSize().width();
    const sorvale::desktop::AboutLayout layout =
        sorvale::desktop::LayOutAboutWindow(LayoutFontOf(form), texts);
    ui.notes->setGeometry(ToRect(layout.Notes));
    ui.versionLine->setGeometry(ToRect(layout.Version));
    ui.closeButton->setGeometry(ToRect(layout.CloseButton));
    form->setFixedSize(layout.Width, layout.Height);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Sorvale");
    setApplicationVersion(SORVALE_VERSION);
    setDesktopFileName("org.example.Sorvale");
    // Small icons with their sizes given: none is read before the window system asks.
    QIcon icon;
    icon.addFile(":/sorvale-32.png", QSize(32, 32));
    icon.addFile(":/sorvale-64.png", QSize(64, 64));
    setWindowIcon(icon);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException();
    }
    return false;
}

void Application::handleException() noexcept {
    try {
        showException(QString::fromLocal8Bit(sorvale::CurrentErrorMessage()));
    } catch (...) {
        showException(QString::fromUtf8(sorvale::Tr("Not enough memory"))); // not even for the message
    }
}

void Application::showException(const QString& message) {
    ShowNoticeBox(QApplication::activeWindow(), QMessageBox::Critical, message);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // The label moves its focus among its links as Tab moves it among widgets.
    if (event->reason() == Qt::TabFocusReason)
        QLabel::focusNextPrevChild(true);
    else if (event->reason() == Qt::BacktabFocusReason)
        QLabel::focusNextPrevChild(false);
}
