#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include "settings/IniText.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"
#include "settings/SettingsStorage.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWrite.h"
#include "settings/TextCodec.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString SettingsFileName = QString::fromLatin1(SettingsKeys::FileName);

// One step of a write sequence: a write, or an erase when the key is null.
struct Step
{
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

using Steps = QList<Step>;

Step write(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    return {section, key, value};
}

Step erase(const QByteArray& section)
{
    return {section, QByteArray(), QByteArray()};
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A literal with NUL bytes in it.
template<std::size_t Size> QByteArray literal(const char (&text)[Size])
{
    return QByteArray(text, Size - 1);
}

// The operation throws the settings file's error with that text.
void expectError(const QString& expected, const std::function<void()>& operation)
{
    try {
        operation();
        QFAIL("no error");
    } catch (const SettingsError& error) {
        QCOMPARE(error.text(), expected);
    }
}

QStringList entriesBeside(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestSettingsFile final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void readsGoToTheFileEachTime();

    void writeSequence_data();
    void writeSequence();
    void writeKeepsPermissions();
    void batchWritesAllOrNothing();

    void numbersAndBooleans_data();
    void numbersAndBooleans();
    void schemaDefaults();
    void pathInAFolder_data();
    void pathInAFolder();
    void parseInteger_data();
    void parseInteger();

    void listCountIsClamped_data();
    void listCountIsClamped();
    void listRewrite();

    void failedWriteNamesTheFile_data();
    void failedWriteNamesTheFile();
    void readOnlyForOwnerOnly();
    void inPlaceWhereNoNewFile();
    void writeThroughDanglingLink();
    void notARegularFile();
    void fileTooLarge();
    void noEditIsLost();
    void lockNotHadIsAWriteError();

    void textCodec_data();
    void textCodec();
    void longValueCut_data();
    void longValueCut();

    void powerCut();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSettingsFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(SettingsFileName);
}

void TestSettingsFile::readString_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray d = "dflt";
    QTest::newRow("missing file") << QByteArray() << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("CRLF") << QByteArray("[S]\r\nk=v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("lone CR") << QByteArray("[S]\rk=v\r") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("LF") << QByteArray("[S]\nk=v\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("blanks around key and value")
        << QByteArray("[S]\r\n\tk\t=\tv\t\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("vertical tab is blank")
        << QByteArray("[S]\r\n\vk\v=\vv\v\r\n") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("other control characters are not blank")
        << QByteArray("[S]\r\n\fk=v\r\n") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("indented header with blanks")
        << QByteArray("  [ S ]  \r\nk=v") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("header rest ignored") << QByteArray("[S]x\r\nk=v") << QByteArray("S") << QByteArray("k")
                                         << QByteArray("v");
    QTest::newRow("header without bracket")
        << QByteArray("[S\r\nk=v") << QByteArray("S") << QByteArray("k") << QByteArray("v");
    QTest::newRow("header up to first bracket")
        << QByteArray("[a]b]\r\nk=v") << QByteArray("a") << QByteArray("k") << QByteArray("v");
    QTest::newRow("not a header") << QByteArray("S]\r\nk=v") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("entry on header line") << QByteArray("[S]k=v\r\n") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("before first header") << QByteArray("k=v\r\n[S]\r\n") << QByteArray("") << QByteArray("k") << d;
    QTest::newRow("before first header, section")
        << QByteArray("k=v\r\n[S]\r\n") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("empty section name") << QByteArray("[]\r\nk=v") << QByteArray("") << QByteArray("k")
                                        << QByteArray("v");
    QTest::newRow("case of names") << QByteArray("[SeCtIoN]\r\nKEY=v") << QByteArray("section") << QByteArray("key")
                                   << QByteArray("v");
    QTest::newRow("case of windows-1250 letters")
        << QByteArray("[\xA3\xD3\x44\x8F]\r\n\x8A\xAF\xA5\xC0=v") << QByteArray("\xB3\xF3\x64\x9F")
        << QByteArray("\x9A\xBF\xB9\xE0") << QByteArray("v");
    QTest::newRow("multiplication and division signs differ")
        << QByteArray("[S]\r\n\xD7=v") << QByteArray("S") << QByteArray("\xF7") << d;
    QTest::newRow("spaces around passed names")
        << QByteArray("[S]\r\nk=v") << QByteArray(" S ") << QByteArray(" k ") << QByteArray("v");
    QTest::newRow("tab in passed key") << QByteArray("[S]\r\nk=v") << QByteArray("S") << QByteArray("k\t") << d;
    QTest::newRow("first section of a name")
        << QByteArray("[S]\r\n[S]\r\nk=1") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("first key of a name") << QByteArray("[S]\r\nk=1\r\nk=2") << QByteArray("S") << QByteArray("k")
                                         << QByteArray("1");
    QTest::newRow("key in another section")
        << QByteArray("[S]\r\n[T]\r\nk=1") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("double quotes") << QByteArray("[S]\r\nk=  \"  v  \"  ") << QByteArray("S") << QByteArray("k")
                                   << QByteArray("  v  ");
    QTest::newRow("single quotes") << QByteArray("[S]\r\nk='v'") << QByteArray("S") << QByteArray("k")
                                   << QByteArray("v");
    QTest::newRow("mismatched quotes") << QByteArray("[S]\r\nk=\"v'") << QByteArray("S") << QByteArray("k")
                                       << QByteArray("\"v'");
    QTest::newRow("nested quotes") << QByteArray("[S]\r\nk=\"'v'\"") << QByteArray("S") << QByteArray("k")
                                   << QByteArray("'v'");
    QTest::newRow("empty quotes") << QByteArray("[S]\r\nk=\"\"") << QByteArray("S") << QByteArray("k")
                                  << QByteArray("");
    QTest::newRow("lone quote") << QByteArray("[S]\r\nk=\"") << QByteArray("S") << QByteArray("k") << QByteArray("\"");
    QTest::newRow("empty value is a hit")
        << QByteArray("[S]\r\nk=") << QByteArray("S") << QByteArray("k") << QByteArray("");
    QTest::newRow("no inline comments") << QByteArray("[S]\r\nk=5 ;x") << QByteArray("S") << QByteArray("k")
                                        << QByteArray("5 ;x");
    QTest::newRow("comment never matches") << QByteArray("[S]\r\n;k=v") << QByteArray("S") << QByteArray(";k") << d;
    QTest::newRow("hash is not a comment")
        << QByteArray("[S]\r\n#k=v") << QByteArray("S") << QByteArray("#k") << QByteArray("v");
    QTest::newRow("line without equals") << QByteArray("[S]\r\nk") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("BOM belongs to line one")
        << QByteArray("\xEF\xBB\xBF[S]\r\nk=v\r\n[T]\r\nk=w") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("after BOM line") << QByteArray("\xEF\xBB\xBF[S]\r\nk=v\r\n[T]\r\nk=w") << QByteArray("T")
                                    << QByteArray("k") << QByteArray("w");
    QTest::newRow("UTF-16 file is bytes")
        << literal("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0") << QByteArray("S") << QByteArray("k") << d;
    QTest::newRow("windows-1250 bytes unchanged") << QByteArray("[S]\r\nn=\xA3\xF3\x64\x9F\r\n") << QByteArray("S")
                                                  << QByteArray("n") << QByteArray("\xA3\xF3\x64\x9F");
    QTest::newRow("value cut to 2047") << QByteArray("[S]\r\nk=" + QByteArray(3000, 'x')) << QByteArray("S")
                                       << QByteArray("k") << QByteArray(2047, 'x');
}

void TestSettingsFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);

    if (!file.isNull()) {
        writeBytes(m_path, file);
    }
    const SettingsFile settings(m_path);
    QCOMPARE(settings.readString(section, key, "dflt"), expected);
    // The same text in memory.
    QCOMPARE(IniText::findValue(file, section, key).value_or(IniText::defaultValue("dflt")), expected);
}

void TestSettingsFile::readsGoToTheFileEachTime()
{
    SettingsFile settings(m_path);
    // A default loses trailing spaces only; a long one is cut like a value.
    QCOMPARE(settings.readString("S", "x", " 'ab'  "), QByteArray(" 'ab'"));
    QCOMPARE(settings.readString("S", "x", QByteArray(3000, 'd')), QByteArray(2047, 'd'));

    writeBytes(m_path, "[S]\r\nk=1\r\n");
    QCOMPARE(settings.readString("S", "k", ""), QByteArray("1"));
    writeBytes(m_path, "[S]\r\nk=2\r\nj=3\r\n");
    QCOMPARE(settings.readString("S", "k", ""), QByteArray("2"));

    // A write works on the file as it is now, not as it was read.
    SettingsFile other(m_path);
    other.writeString("S", "k", "4");
    settings.writeString("S", "m", "5");
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nk=4\r\nj=3\r\nm=5\r\n"));

    // A folder where the file should be reads as no file.
    QVERIFY(QFile::remove(m_path));
    QVERIFY(QDir().mkdir(m_path));
    QCOMPARE(settings.readString("S", "k", "d"), QByteArray("d"));
}

void TestSettingsFile::writeSequence_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("first write creates the file")
        << QByteArray() << Steps {write("S", "k", "v")} << QByteArray("[S]\r\nk=v\r\n");
    QTest::newRow("names stored as given, outer spaces stripped")
        << QByteArray() << Steps {write(" Sec ", " Key ", " v ")} << QByteArray("[Sec]\r\nKey= v \r\n");
    QTest::newRow("replace in place keeps spelling, adds CRLF")
        << QByteArray("[S]\r\nKey=1") << Steps {write("s", "KEY", "2")} << QByteArray("[S]\r\nKey=2\r\n");
    QTest::newRow("replace keeps what precedes the value and the line ending")
        << QByteArray("[S]\n k = old  \nj=1\n") << Steps {write("S", "k", "new")} << QByteArray("[S]\n k =new\nj=1\n");
    QTest::newRow("replace in the first of duplicate sections and keys")
        << QByteArray("[S]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n") << Steps {write("S", "k", "9"), write("S", "n", "8")}
        << QByteArray("[S]\r\nk=9\r\nk=2\r\nn=8\r\n[S]\r\nk=3\r\n");
    QTest::newRow("new keys after the last entry, past comments")
        << QByteArray(";c0\r\n[S]\r\n;c1\r\nb=v\r\n;c2\r\na=v\r\n")
        << Steps {write("S", "z", ""), write("S", ";x", ""), write("S", "y", "")}
        << QByteArray(";c0\r\n[S]\r\n;c1\r\nb=v\r\n;c2\r\na=v\r\nz=\r\ny=\r\n;x=\r\n");
    QTest::newRow("new key before blank lines")
        << QByteArray("[A]\r\nk=1\r\n\r\n[B]\r\n") << Steps {write("A", "n", "3")}
        << QByteArray("[A]\r\nk=1\r\nn=3\r\n\r\n[B]\r\n");
    QTest::newRow("new key right after a header")
        << QByteArray("[A]\r\n;c\r\n\r\n[B]\r\n") << Steps {write("A", "n", "3")}
        << QByteArray("[A]\r\nn=3\r\n;c\r\n\r\n[B]\r\n");
    QTest::newRow("new key after a line without equals")
        << QByteArray("[A]\r\njunk\r\n\r\n") << Steps {write("A", "n", "3")}
        << QByteArray("[A]\r\njunk\r\nn=3\r\n\r\n");
    QTest::newRow("new key after an unterminated last line")
        << QByteArray("[S]\r\nk=v") << Steps {write("S", "n", "1")} << QByteArray("[S]\r\nk=v\r\nn=1\r\n");
    QTest::newRow("new key after an unterminated header")
        << QByteArray("[S]") << Steps {write("S", "n", "1")} << QByteArray("[S]\r\nn=1\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("[A]\r\nk=1\r\n") << Steps {write("B", "k", "2")} << QByteArray("[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
    QTest::newRow("new section after an unterminated line")
        << QByteArray("junk") << Steps {write("S", "k", "v")} << QByteArray("junk\r\n[S]\r\nk=v\r\n");
    QTest::newRow("new section after a lone CR")
        << QByteArray("[A]\rk=1\r") << Steps {write("B", "k", "2")} << QByteArray("[A]\rk=1\r[B]\r\nk=2\r\n");
    QTest::newRow("file of a BOM only") << QByteArray("\xEF\xBB\xBF") << Steps {write("S", "k", "v")}
                                        << QByteArray("\xEF\xBB\xBF\r\n[S]\r\nk=v\r\n");
    QTest::newRow("values are bytes as given")
        << QByteArray()
        << Steps {write("S", "a", "  v  "), write("S", "b", ";x"), write("S", "n", "Za\xBF\xF3\xB3\xE6")}
        << QByteArray("[S]\r\na=  v  \r\nb=;x\r\nn=Za\xBF\xF3\xB3\xE6\r\n");
    QTest::newRow("junk and NULs before the first section are kept")
        << literal("\0x\r\n\r\n[S]\r\nk=1\r\n") << Steps {write("S", "k", "2"), write("T", "k", "3")}
        << literal("\0x\r\n\r\n[S]\r\nk=2\r\n[T]\r\nk=3\r\n");
    QTest::newRow("a line break never reaches the file: only the first line is written")
        << QByteArray("[S]\r\nk=1\r\n")
        << Steps {write("S", "k", "AT+ON\r\nAT+MODE=2"),
                  write("S", "n", "Nav\n[Window 1024x768]\nLeft=-4000"),
                  write("S\r[T]", "m\n=x", "a\rb"),
                  write("\nU", "\rk", "\n")}
        << QByteArray("[S]\r\nk=AT+ON\r\nn=Nav\r\nm=a\r\n[]\r\n=\r\n");
    QTest::newRow("erase keeps comments and blank lines")
        << QByteArray(";c0\r\n[S]\r\n;c1\r\n\r\nk=v\r\njunk\r\n[T]\r\n;c2\r\n") << Steps {erase("s"), erase("T")}
        << QByteArray(";c0\r\n;c1\r\n\r\n;c2\r\n");
    QTest::newRow("erase only the first section of a name")
        << QByteArray("[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\n") << Steps {erase(" S ")}
        << QByteArray("[T]\r\nb=2\r\n[S]\r\nc=3\r\n");
    QTest::newRow("erase of a missing section changes nothing")
        << QByteArray("[A]\nk=1") << Steps {erase("B")} << QByteArray("[A]\nk=1");
    QTest::newRow("erase in a missing file leaves an empty one")
        << QByteArray() << Steps {erase("S")} << QByteArray("");
    QTest::newRow("erase then write moves the section to the end")
        << QByteArray("[L]\r\nCount=1\r\nCommand[0]=a\r\n[Settings]\r\nCR=1\r\n")
        << Steps {erase("L"), write("L", "Count", "0")} << QByteArray("[Settings]\r\nCR=1\r\n[L]\r\nCount=0\r\n");
}

void TestSettingsFile::writeSequence()
{
    QFETCH(QByteArray, file);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, expected);

    // Key by key, and the same steps as one batch: both leave the same bytes.
    for (const bool batched : {false, true}) {
        QFile::remove(m_path);
        if (!file.isNull()) {
            writeBytes(m_path, file);
        }
        SettingsFile settings(m_path);
        std::optional<SettingsBatch> batch;
        if (batched) {
            batch.emplace(settings);
        }
        for (const Step& step : steps) {
            if (step.key.isNull()) {
                settings.eraseSection(step.section);
            } else {
                settings.writeString(step.section, step.key, step.value);
            }
        }
        if (batch) {
            QCOMPARE(readBytes(m_path), file);
            batch->commit();
        }
        QVERIFY(QFile::exists(m_path));
        QCOMPARE(readBytes(m_path), expected);
        QCOMPARE(entriesBeside(m_dir->path()), QStringList {SettingsFileName});
    }

    // The same edits on the text in memory.
    QByteArray text = file;
    for (const Step& step : steps) {
        text = step.key.isNull() ? IniText::eraseSection(text, step.section).value_or(text)
                                 : IniText::setValue(text, step.section, step.key, step.value);
    }
    QCOMPARE(text, expected);
}

void TestSettingsFile::batchWritesAllOrNothing()
{
    const QByteArray fixture = "[S]\r\nk=1\r\n";
    writeBytes(m_path, fixture);
    SettingsFile settings(m_path);
    {
        SettingsBatch batch(settings);
        settings.writeString("S", "k", "2");
        QCOMPARE(settings.readString("S", "k", ""), QByteArray("2"));
        settings.eraseSection("S");
        QCOMPARE(settings.readString("S", "k", "gone"), QByteArray("gone"));
        // Left without a commit, as when an error ends a save half-way.
    }
    QCOMPARE(readBytes(m_path), fixture);
    QCOMPARE(settings.readString("S", "k", ""), QByteArray("1"));

    // A batch that only reads writes nothing, not even to a missing file.
    SettingsFile missing(m_dir->filePath(u"none.ini"_s));
    SettingsBatch readOnly(missing);
    QCOMPARE(missing.readInteger("S", "k", 7), 7);
    readOnly.commit();
    QVERIFY(!QFile::exists(m_dir->filePath(u"none.ini"_s)));
}

void TestSettingsFile::writeKeepsPermissions()
{
    writeBytes(m_path, "[S]\r\nk=1\r\n");
    QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0604) == 0);
    SettingsFile settings(m_path);
    settings.writeString("S", "k", "2");
    settings.eraseSection("S");
    struct stat status;
    QVERIFY(::stat(QFile::encodeName(m_path).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0604));

    // Through a link, the file it points at is replaced and the link stays.
    const QString link = m_dir->filePath(u"link.ini"_s);
    QVERIFY(QFile::link(m_path, link));
    SettingsFile(link).writeString("S", "k", "3");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nk=3\r\n"));
}

void TestSettingsFile::numbersAndBooleans_data()
{
    QTest::addColumn<QByteArray>("stored"); // null: no key
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("launcher");
    QTest::addColumn<bool>("configurator");

    QTest::newRow("missing") << QByteArray() << 5 << false << true;
    QTest::newRow("hex") << QByteArray("0x10") << 16 << true << true;
    QTest::newRow("not a number") << QByteArray("abc") << 5 << false << true;
    QTest::newRow("two") << QByteArray("2") << 2 << true << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << false << false;
    QTest::newRow("minus one") << QByteArray("-1") << -1 << true << true;
    QTest::newRow("hex zero") << QByteArray("0x0") << 0 << false << false;
    QTest::newRow("word true") << QByteArray("true") << 5 << false << true;
    QTest::newRow("trailing comment") << QByteArray("1 ;c") << 5 << false << true;
    QTest::newRow("quoted") << QByteArray("\" 7\"") << 7 << true << true;
    QTest::newRow("blanks around") << QByteArray("\t12 ") << 12 << true << true;
}

void TestSettingsFile::numbersAndBooleans()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, interval);
    QFETCH(bool, launcher);
    QFETCH(bool, configurator);

    using namespace SettingsKeys;
    writeBytes(m_path,
               stored.isNull() ? QByteArray("[Settings]\r\n")
                               : "[Settings]\r\nInterval=" + stored + "\r\nCR=" + stored + "\r\n");
    const SettingsFile settings(m_path);
    QCOMPARE(SettingsView(settings, Program::Launcher).read(Interval), interval);
    QCOMPARE(SettingsView(settings, Program::Launcher).read(CR), launcher);
    QCOMPARE(SettingsView(settings, Program::Configurator).read(CR), configurator);
}

void TestSettingsFile::pathInAFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");

    // The launcher passes its folder with the trailing '/', a test or a caller may not.
    QTest::newRow("trailing '/'") << u"/opt/gps/"_s << u"/opt/gps/"_s + SettingsFileName;
    QTest::newRow("no trailing '/'") << u"/opt/gps"_s << u"/opt/gps/"_s + SettingsFileName;
    QTest::newRow("root") << u"/"_s << u"/"_s + SettingsFileName;
    // A system that does not tell the program's folder: the working folder.
    QTest::newRow("unknown") << QString() << SettingsFileName;
}

void TestSettingsFile::pathInAFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(SettingsKeys::filePathIn(folder), path);
}

void TestSettingsFile::schemaDefaults()
{
    // What each program reads from a file that holds none of the keys.
    using namespace SettingsKeys;
    using namespace SettingsLists;
    writeBytes(m_path, "[Settings]\r\n");
    const SettingsFile file(m_path);
    const SettingsView launcherView(file, Program::Launcher);
    for (const bool launcher : {true, false}) {
        const SettingsView stored(file, launcher ? Program::Launcher : Program::Configurator);
        for (const Setting<bool>* flag : {&RS232Connect, &CR, &LF, &SendBefore, &StartApplication, &SendAfter}) {
            QVERIFY2(stored.read(*flag) == !launcher, flag->key.constData());
        }
        QCOMPARE(stored.read(RS232Port), launcher ? QByteArray("COM1") : QByteArray());
        QCOMPARE(stored.read(RS232BaudRate), 9600);
        QCOMPARE(stored.text(RS232BaudRate), QByteArray("9600"));
        QCOMPARE(stored.read(Interval), 5);
    }
    QCOMPARE(launcherView.read(ApplicationCount), 0);
    const QByteArray window = windowSectionName(QSize(800, 600));
    const QList<int> geometry = {launcherView.read(Left.in(window)),
                                 launcherView.read(Top.in(window)),
                                 launcherView.read(Width.in(window)),
                                 launcherView.read(Height.in(window))};
    QCOMPARE(geometry, (QList<int> {0, 0, 240, 200}));

    writeBytes(m_path, "[Application]\r\nName[1]=Mapa\r\nPath[1]=/opt/mapa\r\nParameters[1]=-f\r\n");
    QCOMPARE(readApplicationName(file, 1), QByteArray("Mapa"));
    QCOMPARE(readApplicationPath(file, 1), QByteArray("/opt/mapa"));
    QCOMPARE(readApplicationParameters(file, 1), QByteArray("-f"));
    QCOMPARE(readApplicationPath(file, 0), QByteArray());
}

void TestSettingsFile::parseInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");

    const int d = 77;
    QTest::newRow("0x10") << QByteArray("0x10") << 16;
    QTest::newRow("0X1f") << QByteArray("0X1f") << 31;
    QTest::newRow("x10") << QByteArray("x10") << 16;
    QTest::newRow("X10") << QByteArray("X10") << 16;
    QTest::newRow("$FFFFFFFF") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("0x80000000") << QByteArray("0x80000000") << int(0x80000000u);
    QTest::newRow("0x100000000") << QByteArray("0x100000000") << d;
    QTest::newRow("hex leading zeros") << QByteArray("$000000000001") << 1;
    QTest::newRow("-$10") << QByteArray("-$10") << -16;
    QTest::newRow("-0x10") << QByteArray("-0x10") << -16;
    QTest::newRow("+x10") << QByteArray("+x10") << 16;
    QTest::newRow("-$80000000") << QByteArray("-$80000000") << int(0x80000000u);
    QTest::newRow("0x") << QByteArray("0x") << d;
    QTest::newRow("$") << QByteArray("$") << d;
    QTest::newRow("0x-5") << QByteArray("0x-5") << d;
    QTest::newRow("0x 5") << QByteArray("0x 5") << d;
    QTest::newRow("$g") << QByteArray("$g") << d;
    QTest::newRow("2147483647") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("2147483648") << QByteArray("2147483648") << d;
    QTest::newRow("-2147483648") << QByteArray("-2147483648") << int(0x80000000u);
    QTest::newRow("-2147483649") << QByteArray("-2147483649") << d;
    QTest::newRow("many digits") << QByteArray("99999999999999999999999") << d;
    QTest::newRow("00012") << QByteArray("00012") << 12;
    QTest::newRow("+5") << QByteArray("+5") << 5;
    QTest::newRow("leading spaces") << QByteArray("  -5") << -5;
    QTest::newRow("leading tab") << QByteArray("\t5") << d;
    QTest::newRow("trailing space") << QByteArray("5 ") << d;
    QTest::newRow("space after sign") << QByteArray("- 5") << d;
    QTest::newRow("two signs") << QByteArray("+-5") << d;
    QTest::newRow("sign only") << QByteArray("-") << d;
    QTest::newRow("1e3") << QByteArray("1e3") << d;
    QTest::newRow("1.0") << QByteArray("1.0") << d;
    QTest::newRow("1,0") << QByteArray("1,0") << d;
    QTest::newRow("12abc") << QByteArray("12abc") << d;
    QTest::newRow("empty") << QByteArray("") << d;
}

void TestSettingsFile::parseInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QCOMPARE(parseSettingsInteger(text, 77), expected);
}

void TestSettingsFile::listCountIsClamped_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<int>("expected");

    QTest::newRow("in range") << QByteArray("3") << 3;
    QTest::newRow("above 255") << QByteArray("300") << 255;
    QTest::newRow("negative") << QByteArray("-3") << 0;
    QTest::newRow("hex") << QByteArray("0xFF") << 255;
    QTest::newRow("not a number") << QByteArray("many") << 0;
}

void TestSettingsFile::listCountIsClamped()
{
    QFETCH(QByteArray, count);
    QFETCH(int, expected);
    writeBytes(m_path, "[SendBefore]\r\nCount=" + count + "\r\nCommand[0]=a\r\nCommand[2]=c\r\n");
    const SettingsFile settings(m_path);
    QCOMPARE(SettingsLists::readListCount(settings, CommandList::Before), expected);

    // Entries that are not stored read as empty texts.
    const QList<QByteArray> commands = SettingsLists::readCommandList(settings, CommandList::Before);
    QCOMPARE(commands.size(), expected);
    for (int i = 0; i < commands.size(); ++i) {
        QCOMPARE(commands.at(i), i == 0 ? QByteArray("a") : i == 2 ? QByteArray("c") : QByteArray());
    }
}

void TestSettingsFile::listRewrite()
{
    using namespace SettingsKeys;
    using namespace SettingsLists;
    SettingsFile settings(m_path);
    rewriteCommandList(settings, CommandList::Before, {"a", "b", "c"});
    rewriteApplicationList(settings, {{"One", "/bin/one", "-x"}, {"Two", "/bin/two", ""}});
    write(settings, CR, true);
    rewriteCommandList(settings, CommandList::Before, {"z"});
    rewriteApplicationList(settings, {{"Three", "C:\\3.exe", "a b"}});
    rewriteCommandList(settings, CommandList::After, {});

    // Shortened lists leave no stale entries, and each rewritten list moves to the end.
    QCOMPARE(readBytes(m_path),
             QByteArray("[Settings]\r\nCR=1\r\n"
                        "[SendBefore]\r\nCount=1\r\nCommand[0]=z\r\n"
                        "[Application]\r\nCount=1\r\nName[0]=Three\r\nPath[0]=C:\\3.exe\r\nParameters[0]=a b\r\n"
                        "[SendAfter]\r\nCount=0\r\n"));
    QCOMPARE(readCommandList(settings, CommandList::Before), QList<QByteArray> {"z"});
    QCOMPARE(readApplicationList(settings), (QList<ApplicationEntry> {{"Three", "C:\\3.exe", "a b"}}));
    QCOMPARE(readCommandList(settings, CommandList::After), QList<QByteArray>());
}

void TestSettingsFile::failedWriteNamesTheFile_data()
{
    // Each of these fails for root as well: root ignores permission bits, but a file or folder
    // without any write bit is read-only by our own rule, as the read-only attribute is on Windows.
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QStringList>("readOnly"); // made read-only after the fixture is written

    QTest::newRow("missing folder") << u"missing/"_s + SettingsFileName << QStringList();
    QTest::newRow("folder is a file") << u"plain/"_s + SettingsFileName << QStringList();
    QTest::newRow("path is a folder") << u"folder"_s << QStringList();
    QTest::newRow("read-only file") << SettingsFileName << QStringList {SettingsFileName};
    // A writable file in a read-only folder is written in place (inPlaceWhereNoNewFile).
    QTest::newRow("read-only file in a read-only folder")
        << u"locked/"_s + SettingsFileName << QStringList {u"locked/"_s + SettingsFileName, u"locked"_s};
}

void TestSettingsFile::failedWriteNamesTheFile()
{
    QFETCH(QString, relativePath);
    QFETCH(QStringList, readOnly);

    const QDir dir(m_dir->path());
    writeBytes(dir.filePath(u"plain"_s), "x");
    QVERIFY(dir.mkpath(u"folder"_s));
    QVERIFY(dir.mkpath(u"locked"_s));
    const QByteArray fixture = "[S]\r\nk=1\r\n";
    writeBytes(dir.filePath(u"locked/"_s + SettingsFileName), fixture);
    writeBytes(m_path, fixture);
    for (const QString& name : readOnly) {
        QVERIFY(::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0555) == 0);
    }

    const QString path = dir.filePath(relativePath);
    const QString expected = u"Unable to write to "_s + QDir::toNativeSeparators(path);
    SettingsFile settings(path);
    const auto expectFailure = [&](const std::function<void()>& operation) { expectError(expected, operation); };
    expectFailure([&] { settings.writeString("S", "k", "2"); });
    expectFailure([&] { settings.writeString("S", "n", "2"); });
    expectFailure([&] { settings.eraseSection("S"); });
    expectFailure([&] {
        SettingsBatch batch(settings);
        settings.writeString("S", "k", "2");
        batch.commit();
    });

    if (readOnly.contains(SettingsFileName)) {
        QCOMPARE(readBytes(path), fixture);
    }
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(u"locked"_s)).constData(), 0755) == 0);
    QCOMPARE(readBytes(dir.filePath(u"locked/"_s + SettingsFileName)), fixture);
    QCOMPARE(entriesBeside(dir.filePath(u"locked"_s)), QStringList {SettingsFileName});
}

void TestSettingsFile::readOnlyForOwnerOnly()
{
    // A file another user may write but we may not: only an ordinary user can see this.
    if (::geteuid() == 0) {
        QSKIP("root may write any file that has a write bit");
    }
    writeBytes(m_path, "[S]\r\nk=1\r\n");
    QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0466) == 0);
    SettingsFile settings(m_path);
    QVERIFY_THROWS_EXCEPTION(SettingsError, settings.writeString("S", "k", "2"));
    QCOMPARE(settings.readString("S", "k", ""), QByteArray("1"));
    QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0266) == 0);
    QCOMPARE(settings.readString("S", "k", "unreadable"), QByteArray("unreadable"));
    QVERIFY_THROWS_EXCEPTION(SettingsError, settings.writeString("S", "k", "2"));
}

void TestSettingsFile::inPlaceWhereNoNewFile()
{
    // The folder refuses a new file, the file itself may be written: it is written in place,
    // whole, keeping its mode, and nothing is left beside it.
    const QDir dir(m_dir->path());
    QVERIFY(dir.mkpath(u"locked"_s));
    const QString path = dir.filePath(u"locked/"_s + SettingsFileName);
    writeBytes(path, "[S]\r\nk=1\r\n" + QByteArray(5000, ';') + "\r\n");
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(::chmod(name.constData(), 0606) == 0);
    struct stat before;
    QVERIFY(::stat(name.constData(), &before) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(u"locked"_s)).constData(), 0555) == 0);

    SettingsFile settings(path);
    settings.writeString("S", "k", "2");
    settings.eraseSection("S");
    {
        SettingsBatch batch(settings);
        settings.writeString("T", "n", "3");
        batch.commit();
    }
    QCOMPARE(readBytes(path), QByteArray(5000, ';') + "\r\n[T]\r\nn=3\r\n");
    struct stat after;
    QVERIFY(::stat(name.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & 07777, mode_t(0606));
    QCOMPARE(entriesBeside(dir.filePath(u"locked"_s)), QStringList {SettingsFileName});
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(u"locked"_s)).constData(), 0755) == 0);
}

void TestSettingsFile::writeThroughDanglingLink()
{
    // The target is created and the link kept, for an absolute and a relative link.
    const QDir dir(m_dir->path());
    QVERIFY(dir.mkpath(u"real"_s));
    QVERIFY(
        ::symlink(QFile::encodeName(dir.filePath(u"real/a.ini"_s)).constData(), QFile::encodeName(m_path).constData())
        == 0);
    const QString relative = dir.filePath(u"relative.ini"_s);
    QVERIFY(::symlink("real/b.ini", QFile::encodeName(relative).constData()) == 0);

    SettingsFile(m_path).writeString("S", "k", "1");
    SettingsFile(relative).writeString("S", "k", "2");
    QVERIFY(QFileInfo(m_path).isSymLink());
    QVERIFY(QFileInfo(relative).isSymLink());
    QCOMPARE(readBytes(dir.filePath(u"real/a.ini"_s)), QByteArray("[S]\r\nk=1\r\n"));
    QCOMPARE(readBytes(dir.filePath(u"real/b.ini"_s)), QByteArray("[S]\r\nk=2\r\n"));
    QCOMPARE(SettingsFile(relative).readString("S", "k", ""), QByteArray("2"));
}

void TestSettingsFile::notARegularFile()
{
    // A FIFO nobody writes would block an ordinary open for ever; a device is no settings file.
    QVERIFY(::mkfifo(QFile::encodeName(m_path).constData(), 0666) == 0);
    const QString device = m_dir->filePath(u"device.ini"_s);
    QVERIFY(QFile::link(u"/dev/zero"_s, device));
    const QString linkToFifo = m_dir->filePath(u"fifo-link.ini"_s);
    QVERIFY(QFile::link(m_path, linkToFifo));

    for (const QString& path : {m_path, device, linkToFifo}) {
        SettingsFile settings(path);
        QCOMPARE(settings.readString("S", "k", "d"), QByteArray("d"));
        QVERIFY_THROWS_EXCEPTION(SettingsError, settings.writeString("S", "k", "1"));
        SettingsBatch reading(settings, SettingsBatch::Purpose::Read);
        QCOMPARE(settings.readInteger("S", "k", 7), 7);
    }
    struct stat status;
    QVERIFY(::lstat(QFile::encodeName(m_path).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
}

void TestSettingsFile::fileTooLarge()
{
    // A sparse file: big to the reader, cheap to make.
    writeBytes(m_path, "[S]\r\nk=1\r\n");
    QVERIFY(::truncate(QFile::encodeName(m_path).constData(), SettingsStorage::MaxFileSize + 1) == 0);
    const QString expected = u"Unable to write to "_s + QDir::toNativeSeparators(m_path);
    SettingsFile settings(m_path);
    const auto expectRefused = [&](const std::function<void()>& operation) { expectError(expected, operation); };
    expectRefused([&] { settings.readString("S", "k", ""); });
    expectRefused([&] { settings.writeString("S", "k", "2"); });
    expectRefused([&] {
        SettingsBatch reading(settings, SettingsBatch::Purpose::Read);
        settings.readBool("S", "k", false);
    });
    QCOMPARE(QFileInfo(m_path).size(), SettingsStorage::MaxFileSize + 1);

    QVERIFY(::truncate(QFile::encodeName(m_path).constData(), SettingsStorage::MaxFileSize) == 0);
    QCOMPARE(settings.readString("S", "k", ""), QByteArray("1"));
}

void TestSettingsFile::noEditIsLost()
{
    // Two other processes and this one edit the file at once, key by key: every key arrives.
    constexpr int Count = 150;
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(SETTINGS_WRITER_PATH), {m_path, u"keys"_s, u"a"_s, QString::number(Count)});
    second.start(QStringLiteral(SETTINGS_WRITER_PATH), {m_path, u"keys"_s, u"b"_s, QString::number(Count)});
    QVERIFY(first.waitForReadyRead(10000) && second.waitForReadyRead(10000));
    SettingsFile settings(m_path);
    for (int i = 0; i < Count; ++i) {
        settings.writeString("S", "c" + QByteArray::number(i), "1");
    }
    QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    for (const QByteArray prefix : {"a", "b", "c"}) {
        for (int i = 0; i < Count; ++i) {
            QVERIFY2(settings.readInteger("S", prefix + QByteArray::number(i), 0) == 1, prefix.constData());
        }
    }
}

void TestSettingsFile::lockNotHadIsAWriteError()
{
    // Another program holds the lock past the time a write waits: the write fails as any write
    // does and changes nothing; once the lock is free, both edits stand.
    QProcess holder;
    holder.start(QStringLiteral(SETTINGS_WRITER_PATH),
                 {m_path, u"hold"_s, QString::number(SettingsFile::LockTimeoutMs + 2000)});
    QVERIFY(holder.waitForReadyRead(10000));
    SettingsFile settings(m_path);
    QVERIFY_THROWS_EXCEPTION(SettingsError, settings.writeString("S", "mine", "1"));
    QVERIFY(!QFile::exists(m_path));
    settings.writeString("S", "mine", "1"); // waits for the holder's commit
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nheld=1\r\nmine=1\r\n"));
}

void TestSettingsFile::textCodec_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("ASCII") << QByteArray("COM1") << u"COM1"_s << QByteArray("COM1");
    QTest::newRow("UTF-8") << QByteArray("\xC5\x81\xC3\xB3\x64\xC5\xBA") << u"Łódź"_s
                           << QByteArray("\xC5\x81\xC3\xB3\x64\xC5\xBA");
    QTest::newRow("windows-1250") << QByteArray("\xA3\xF3\x64\x9F") << u"Łódź"_s
                                  << QByteArray("\xC5\x81\xC3\xB3\x64\xC5\xBA");
    QTest::newRow("windows-1250 letters") << QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1")
                                          << u"Zażółć gęślą jaźń"_s << u"Zażółć gęślą jaźń"_s.toUtf8();
    QTest::newRow("windows-1250 capitals")
        << QByteArray("\x8C\x8F\xAF\xA5\xCA\xC6\xD1\x80") << u"ŚŹŻĄĘĆŃ€"_s << u"ŚŹŻĄĘĆŃ€"_s.toUtf8();
    QTest::newRow("unassigned byte") << QByteArray("\x81") << QString(QChar(0x81)) << QByteArray("\xC2\x81");
}

void TestSettingsFile::textCodec()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QCOMPARE(textFromBytes(bytes), text);
    QCOMPARE(bytesFromText(text), written);
    QCOMPARE(textFromBytes(written), text);
}

void TestSettingsFile::longValueCut_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text"); // as the cut value reads

    const QByteArray l = "\xC5\x82"; // ł in UTF-8
    const QByteArray smile = "\xF0\x9F\x98\x80";
    QTest::newRow("UTF-8, cut inside a letter") << l.repeated(1100) << u"ł"_s.repeated(1023);
    QTest::newRow("UTF-8, cut inside a four-byte letter") << smile.repeated(600) << u"\U0001F600"_s.repeated(511);
    QTest::newRow("UTF-8, cut on a boundary") << "x" + l.repeated(1100) << u"x"_s + u"ł"_s.repeated(1023);
    QTest::newRow("windows-1250") << QByteArray("\xB3").repeated(3000) << u"ł"_s.repeated(2047);
    // "Ó£" reads as UTF-8 on its own; the whole value does not, for the ł far behind the cut.
    QTest::newRow("windows-1250 that reads as UTF-8 before the cut")
        << QByteArray(2000, 'a') + "\xD3\xA3" + QByteArray(100, 'b') + "\xB3" << QString(2000, u'a') + u"Ó"_s;
    QTest::newRow("ASCII") << QByteArray(3000, 'a') << QString(2047, u'a');
}

void TestSettingsFile::longValueCut()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);

    writeBytes(m_path, "[S]\r\nk=" + value + "\r\n");
    const QByteArray read = SettingsFile(m_path).readString("S", "k", "");
    QVERIFY(value.startsWith(read));
    QCOMPARE(textFromBytes(read), text);
    // A long default is cut the same way.
    QCOMPARE(textFromBytes(SettingsFile(m_path).readString("S", "none", value)), text);
}

void TestSettingsFile::powerCut()
{
    // A writer killed at any moment leaves the whole old file or the whole new one, and what it
    // leaves beside the file does not pile up or break the next writer.
    const QList<QByteArray> keys = {"a", "b", "c", "d"};
    const QByteArray first(1000, '1');
    const QByteArray second(1900, '2');
    {
        SettingsFile settings(m_path);
        for (const QByteArray& key : keys) {
            settings.writeString("S", key, first);
        }
    }

    auto* random = QRandomGenerator::global();
    for (int kill = 0; kill < 200; ++kill) {
        QProcess writer;
        writer.start(QStringLiteral(SETTINGS_WRITER_PATH), {m_path});
        QVERIFY2(writer.waitForReadyRead(10000), "the writer did not start");
        QThread::usleep(random->bounded(20000));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));

        QByteArray expected = "[S]\r\n";
        const SettingsFile settings(m_path);
        for (const QByteArray& key : keys) {
            const QByteArray value = settings.readString("S", key, "");
            QVERIFY2(value == first || value == second, key.constData());
            expected += key + '=' + value + "\r\n";
        }
        QCOMPARE(readBytes(m_path), expected);

        // The next writer clears what dead ones left.
        SettingsFile(m_path).writeString("S", "a", first);
        QCOMPARE(entriesBeside(m_dir->path()), QStringList {SettingsFileName});
    }
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "TestSettingsFile.moc"
