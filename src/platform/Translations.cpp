#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

void installQtTranslations(QCoreApplication& application)
{
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + u"/translations"_s};
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(&application);
        if (translator->load(QLocale(), u"qtbase"_s, u"_"_s, folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
        delete translator;
    }
}
