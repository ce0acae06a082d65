#include <QTest>

#include "desktopintegration/ShellOpen.h"

using namespace Qt::StringLiterals;

class TestShellWords final : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
};

void TestShellWords::split_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("blanks only") << u" \t \n"_s << QStringList();
    QTest::newRow("plain words, runs of blanks") << u"  -a\t b  c "_s << QStringList({u"-a"_s, u"b"_s, u"c"_s});
    QTest::newRow("nothing expanded or run")
        << u"--a \"b c\" 'd;e' $(f)"_s << QStringList({u"--a"_s, u"b c"_s, u"d;e"_s, u"$(f)"_s});
    QTest::newRow("shell syntax is literal")
        << u"a;b | c > d & $HOME ~ *.txt `x` #y"_s
        << QStringList(
               {u"a;b"_s, u"|"_s, u"c"_s, u">"_s, u"d"_s, u"&"_s, u"$HOME"_s, u"~"_s, u"*.txt"_s, u"`x`"_s, u"#y"_s});
    QTest::newRow("empty quotes are a word") << u"'' \"\" a''b"_s << QStringList({QString(), QString(), u"ab"_s});
    QTest::newRow("quotes join a word") << u"pre\"mid dle\"'post fix'"_s << QStringList({u"premid dlepost fix"_s});
    QTest::newRow("single quotes keep backslashes") << u"'a\\b\\'"_s << QStringList({u"a\\b\\"_s});
    QTest::newRow("backslash outside quotes")
        << u"a\\ b \\\"c \\'d \\\\e \\$f"_s << QStringList({u"a b"_s, u"\"c"_s, u"'d"_s, u"\\e"_s, u"$f"_s});
    QTest::newRow("backslash in double quotes")
        << u"\"\\\" \\\\ \\$ \\` \\a \\'\""_s << QStringList({u"\" \\ $ ` \\a \\'"_s});
    QTest::newRow("backslash newline joins") << u"ab\\\ncd \"ef\\\ngh\""_s << QStringList({u"abcd"_s, u"efgh"_s});
    QTest::newRow("quote of the other kind inside")
        << u"\"it's\" 'say \"hi\"'"_s << QStringList({u"it's"_s, u"say \"hi\""_s});
    QTest::newRow("Windows path and Polish text") << u"C:\\\\Mapy\\\\Łódź.map \"Gdańsk Wrzeszcz\""_s
                                                  << QStringList({u"C:\\Mapy\\Łódź.map"_s, u"Gdańsk Wrzeszcz"_s});
    QTest::newRow("unterminated single quote runs to the end") << u"a 'b c"_s << QStringList({u"a"_s, u"b c"_s});
    QTest::newRow("unterminated double quote runs to the end") << u"a \"b c"_s << QStringList({u"a"_s, u"b c"_s});
    QTest::newRow("trailing backslash kept") << u"a\\"_s << QStringList({u"a\\"_s});
}

void TestShellWords::split()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, words);
    QCOMPARE(splitShellWords(parameters), words);
}

QTEST_GUILESS_MAIN(TestShellWords)
#include "TestShellWords.moc"
