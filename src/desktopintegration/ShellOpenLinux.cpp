#include "desktopintegration/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

std::unique_ptr<StartedProcess> SystemShellOpen::open(QWidget*, const QString& file, const QString& parameters)
{
    const QFileInfo info(shellOpenTarget(file));
    if (info.isFile() && info.isExecutable()) {
        return startProcess(info.filePath(), splitShellWords(parameters));
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    return nullptr;
}

QStringList splitShellWords(const QString& parameters)
{
    QStringList words;
    QString word;
    // A word exists once anything of it was read, even an empty pair of quotes.
    bool inWord = false;
    const qsizetype length = parameters.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = parameters.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == u'\\') {
            if (i + 1 < length) {
                ++i;
                // A backslash before a line break joins the lines.
                if (parameters.at(i) != u'\n') {
                    word += parameters.at(i);
                }
            } else {
                word += c;
            }
        } else if (c == u'\'') {
            const qsizetype end = parameters.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? length : end;
            word += parameters.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == u'"') {
            for (++i; i < length && parameters.at(i) != u'"'; ++i) {
                const QChar inner = parameters.at(i);
                if (inner == u'\\' && i + 1 < length) {
                    const QChar next = parameters.at(i + 1);
                    if (next == u'"' || next == u'\\' || next == u'$' || next == u'`') {
                        word += next;
                        ++i;
                        continue;
                    }
                    if (next == u'\n') {
                        ++i;
                        continue;
                    }
                }
                word += inner;
            }
        } else {
            word += c;
        }
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}
