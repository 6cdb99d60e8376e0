#include "Languages.h"

#include "DesktopCommand.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace {

// The forms' texts, which uic hands to Qt's translators, from the program's catalogue;
// Qt's own contexts (QFileDialog, ...) are left to Qt's catalogue.
class CatalogueTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (source == nullptr || (context != nullptr && context[0] == 'Q'))
            return {};
        const char* found = sorvale::Tr(source);
        return found != source ? QString::fromUtf8(found) : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void UseUserLanguage() {
    std::setlocale(LC_ALL, "");
    sorvale::texts::UseUserLanguage();
    sorvale::desktop::UseNumberFormat(LocaleNumber);
}

void InstallTranslators() {
    static CatalogueTranslator catalogue;
    static QTranslator qt;
    QCoreApplication::removeTranslator(&qt);
    QCoreApplication::installTranslator(&catalogue);
    const std::string language = sorvale::texts::Language();
    if (language.empty())
        return;
    // "qtbase_pt_BR", else "qtbase_pt": QTranslator drops the region when it must.
    if (qt.load(QString::fromStdString("qtbase_" + language),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt); // asked first: Qt's contexts are Qt's
}

std::string LocaleNumber(std::uint64_t n) {
    return QLocale().toString(static_cast<qulonglong>(n)).toStdString();
}
