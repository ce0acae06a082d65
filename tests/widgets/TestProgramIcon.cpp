#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "support/PeFixture.h"
#include "widgets/PeIconReader.h"
#include "widgets/ProgramIcon.h"

using namespace Qt::StringLiterals;
using PeFixture::bmpIconImage;
using PeFixture::pngIconImage;

namespace {

// The colour at the centre of the icon's pixmap of edge size; invalid when there is no icon.
QColor centreColour(const QIcon& icon, int size)
{
    if (icon.isNull()) {
        return QColor();
    }
    const QImage image = icon.pixmap(size, size).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Four images of one icon, each size in its own colour: BMP at 16 and 32, PNG at 48 and 256.
QList<QByteArray> fourSizes()
{
    return {bmpIconImage(16, Qt::red),
            bmpIconImage(32, Qt::green),
            pngIconImage(48, Qt::blue),
            pngIconImage(256, Qt::yellow)};
}

} // namespace

class TestProgramIcon final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void picksTheImageThatFits_data();
    void picksTheImageThatFits();
    void firstGroupInDirectoryOrder();
    void noIcon_data();
    void noIcon();
    void damagedExecutables_data();
    void damagedExecutables();
    void everyTruncationIsSafe();
    void tellsWindowsFilesApart_data();
    void tellsWindowsFilesApart();
    void desktopThemeIconForNativePrograms();
    void desktopIconLookup_data();
    void desktopIconLookup();

private:
    QString write(const QString& name, const QByteArray& bytes);
    void writeIcon(const QString& name, QColor colour);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProgramIcon::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestProgramIcon::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write fixture");
    }
    return path;
}

void TestProgramIcon::writeIcon(const QString& name, QColor colour)
{
    QVERIFY(QDir().mkpath(QFileInfo(m_dir->filePath(name)).path()));
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(m_dir->filePath(name)));
}

void TestProgramIcon::picksTheImageThatFits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("colour");

    for (const QString& kind : {u"pe32"_s, u"pe32plus"_s, u"ico"_s}) {
        const QByteArray k = kind.toLatin1();
        QTest::newRow(k + " 16: bmp exact") << kind << 16 << QColor(Qt::red);
        QTest::newRow(k + " 32: bmp exact") << kind << 32 << QColor(Qt::green);
        QTest::newRow(k + " 48: png exact") << kind << 48 << QColor(Qt::blue);
        QTest::newRow(k + " 24: next larger") << kind << 24 << QColor(Qt::green);
        QTest::newRow(k + " 64: png 256 scaled down") << kind << 64 << QColor(Qt::yellow);
        QTest::newRow(k + " 300: largest scaled up") << kind << 300 << QColor(Qt::yellow);
    }
}

void TestProgramIcon::picksTheImageThatFits()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(QColor, colour);

    QVERIFY2(QImageReader::supportedImageFormats().contains("ico"), "Qt's ico image plugin is missing");
    const QByteArray bytes = kind == u"ico"_s
        ? PeFixture::icoFile(fourSizes())
        : PeFixture::executable({kind == u"pe32plus"_s, {{fourSizes(), QString(), 1}}}).bytes;
    const QIcon icon = FileProgramIcon().iconFor(write(u"program"_s, bytes), size);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize> {QSize(size, size)});
    QCOMPARE(centreColour(icon, size), colour);
}

void TestProgramIcon::firstGroupInDirectoryOrder()
{
    // Listed out of order on purpose: the executable stores named groups first, then ids ascending.
    PeFixture::Options options;
    options.groups = {{{bmpIconImage(32, Qt::red)}, QString(), 7},
                      {{bmpIconImage(32, Qt::blue)}, QString(), 2},
                      {{bmpIconImage(32, Qt::green)}, u"MAINICON"_s, 1}};
    const QString named = write(u"named.exe"_s, PeFixture::executable(options).bytes);
    QCOMPARE(centreColour(FileProgramIcon().iconFor(named, 32), 32), QColor(Qt::green));

    options.groups.removeLast();
    const QString numbered = write(u"numbered.dll"_s, PeFixture::executable(options).bytes);
    QCOMPARE(centreColour(FileProgramIcon().iconFor(numbered, 32), 32), QColor(Qt::blue));
}

void TestProgramIcon::noIcon_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folder");

    QTest::newRow("executable without resources") << PeFixture::executable({}).bytes << false;
    QTest::newRow("text file") << QByteArray("MZ is how this note begins\r\n") << false;
    QTest::newRow("plain text") << QByteArray("echo hello\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("ico without images") << PeFixture::icoFile({}) << false;
    QTest::newRow("ico of garbage") << PeFixture::icoFile({QByteArray(200, 'x')}) << false;
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("folder") << QByteArray() << true;
}

void TestProgramIcon::noIcon()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folder);

    QString path = m_dir->filePath(u"program.exe"_s);
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else if (QString::fromLatin1(QTest::currentDataTag()) != u"missing file"_s) {
        write(u"program.exe"_s, bytes);
    }
    QVERIFY(FileProgramIcon().iconFor(path, 32).isNull());
}

void TestProgramIcon::damagedExecutables_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasIcon");

    using PeFixture::put16;
    using PeFixture::put32;
    PeFixture::Options options;
    options.groups = {{{bmpIconImage(32, Qt::green)}, QString(), 1}};
    const PeFixture::Executable good = PeFixture::executable(options);

    auto damaged = [&good](auto patch) {
        QByteArray bytes = good.bytes;
        patch(bytes);
        return bytes;
    };
    QTest::newRow("intact") << good.bytes << true;
    QTest::newRow("header offset past the end") << damaged([](QByteArray& b) { put32(b, 0x3C, 0x7FFFFFF0u); }) << false;
    QTest::newRow("unknown optional header")
        << damaged([&](QByteArray& b) { put16(b, good.peHeader + 24, 0x999); }) << false;
    QTest::newRow("absurd section count")
        << damaged([&](QByteArray& b) { put16(b, good.peHeader + 6, 0xFFFF); }) << false;
    QTest::newRow("section data past the end")
        << damaged([&](QByteArray& b) { put32(b, good.sectionTable + 40 + 20, 0xFFFFFF00u); }) << false;
    QTest::newRow("directory with absurd entry count")
        << damaged([&](QByteArray& b) { put16(b, good.resourceSection + 14, 0xFFFF); }) << false;
    QTest::newRow("group leaf loops back to the root")
        << damaged([&](QByteArray& b) { put32(b, good.firstGroupLeaf + 4, 0x80000000u); }) << false;
    QTest::newRow("group leaf points past the section")
        << damaged([&](QByteArray& b) { put32(b, good.firstGroupLeaf + 4, 0x7FFFFFF0u); }) << false;
    QTest::newRow("group with absurd image count")
        << damaged([&](QByteArray& b) { put16(b, good.firstGroupData + 4, 0xFFFF); }) << false;
    QTest::newRow("icon data past the end")
        << damaged([&](QByteArray& b) { put32(b, good.firstIconLeaf, 0xFFFFFF00u); }) << false;
    QTest::newRow("icon data size past the section")
        << damaged([&](QByteArray& b) { put32(b, good.firstIconLeaf + 4, 0x10000000u); }) << false;
    QTest::newRow("group names a missing icon")
        << damaged([&](QByteArray& b) { put16(b, good.firstGroupData + 6 + 12, 99); }) << false;
    QTest::newRow("ico entry past the end") << [] {
        QByteArray ico = PeFixture::icoFile({bmpIconImage(16, Qt::red)});
        PeFixture::put32(ico, 6 + 12, 0xFFFFFFF0u);
        return ico;
    }() << false;
}

void TestProgramIcon::damagedExecutables()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasIcon);
    QCOMPARE(!FileProgramIcon().iconFor(write(u"damaged.exe"_s, bytes), 32).isNull(), hasIcon);
}

void TestProgramIcon::everyTruncationIsSafe()
{
    // Cut anywhere inside its sections, an executable is refused as a whole, as the loader does.
    PeFixture::Options options;
    options.groups = {{{bmpIconImage(16, Qt::red), pngIconImage(32, Qt::green)}, QString(), 1}};
    const QByteArray bytes = PeFixture::executable(options).bytes;
    const QByteArray ico = PeFixture::icoFile({bmpIconImage(16, Qt::red)});
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        PeIcon::MemorySource source(bytes.constData(), static_cast<std::size_t>(length));
        QVERIFY2(PeIcon::firstIconAsIco(source).empty(), QByteArray::number(length));
    }
    for (qsizetype length = 0; length < ico.size(); ++length) {
        PeIcon::MemorySource source(ico.constData(), static_cast<std::size_t>(length));
        QVERIFY2(PeIcon::firstIconAsIco(source).empty(), QByteArray::number(length));
    }
}

void TestProgramIcon::tellsWindowsFilesApart_data()
{
    using Kind = PeIcon::FirstIcon::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");

    PeFixture::Options options;
    options.groups = {{{bmpIconImage(16, Qt::red)}, QString(), 1}};
    QTest::newRow("executable with an icon") << PeFixture::executable(options).bytes << Kind::Icon;
    QTest::newRow("ico file") << PeFixture::icoFile({bmpIconImage(16, Qt::red)}) << Kind::Icon;
    QTest::newRow("executable without resources") << PeFixture::executable({}).bytes << Kind::NoIcon;
    QTest::newRow("ico without images") << PeFixture::icoFile({}) << Kind::NoIcon;
    QTest::newRow("MZ and nothing more") << QByteArray("MZ") << Kind::NoIcon;
    QTest::newRow("MZ then text") << QByteArray("MZ is how this note begins\r\n") << Kind::NoIcon;
    QTest::newRow("ico header cut short") << QByteArray("\0\0\1", 3) << Kind::NotWindowsFile;
    QTest::newRow("script") << QByteArray("#!/bin/sh\n") << Kind::NotWindowsFile;
    QTest::newRow("one byte") << QByteArray("M") << Kind::NotWindowsFile;
    QTest::newRow("empty") << QByteArray() << Kind::NotWindowsFile;
}

void TestProgramIcon::tellsWindowsFilesApart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PeIcon::FirstIcon::Kind, kind);
    PeIcon::MemorySource source(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const PeIcon::FirstIcon found = PeIcon::readFirstIcon(source);
    QCOMPARE(found.kind, kind);
    QCOMPARE(found.ico.empty(), kind != PeIcon::FirstIcon::Kind::Icon);
}

void TestProgramIcon::desktopThemeIconForNativePrograms()
{
    // A one-icon theme: "navtool" in magenta.
    const QString themes = m_dir->filePath(u"icons"_s);
    QVERIFY(QDir().mkpath(themes + u"/test/32x32/apps"_s));
    write(u"icons/test/index.theme"_s,
          "[Icon Theme]\nName=test\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QVERIFY(image.save(themes + u"/test/32x32/apps/navtool.png"_s));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes});
    QIcon::setThemeName(u"test"_s);

    QVERIFY(QDir().mkpath(m_dir->filePath(u"bin"_s)));
    const QString script = write(u"bin/navtool"_s, "#!/bin/sh\nexit 0\n");
    const QString elf = write(u"navtool.elf"_s,
                              QByteArray("\x7f"
                                         "ELF\x02\x01\x01",
                                         7));
    const QString note = write(u"navtool.txt"_s, "just a note\n");
    const QString windows = write(u"navtool.exe"_s, PeFixture::executable({}).bytes);
    const QString unknown = write(u"other.sh"_s, "#!/bin/sh\n");

    FileProgramIcon icons;
    const QColor scriptColour = centreColour(icons.iconFor(script, 32), 32);
    const QColor elfColour = centreColour(icons.iconFor(elf, 16), 16);
    const bool noteHasIcon = !icons.iconFor(note, 32).isNull();
    const bool windowsHasIcon = !icons.iconFor(windows, 32).isNull();
    const bool unknownHasIcon = !icons.iconFor(unknown, 32).isNull();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);

    QCOMPARE(scriptColour, QColor(Qt::magenta));
    QCOMPARE(elfColour, QColor(Qt::magenta));
    QVERIFY(!noteHasIcon);
    QVERIFY(!windowsHasIcon);
    QVERIFY(!unknownHasIcon);
}

void TestProgramIcon::desktopIconLookup_data()
{
    // Under m_dir: the icon folders icons/ and icons2/ with the themes "test" (current) and
    // hicolor, and the data folder share/.
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("decoy");
    QTest::addColumn<int>("size");

    QTest::newRow("exact size") << u"icons/hicolor/32x32/apps/navtool.png"_s
                                << u"icons/hicolor/48x48/apps/navtool.png"_s << 32;
    QTest::newRow("exact size at 16") << u"icons/hicolor/16x16/apps/navtool.png"_s
                                      << u"icons/hicolor/32x32/apps/navtool.png"_s << 16;
    QTest::newRow("nearest larger, scaled down")
        << u"icons/hicolor/48x48/apps/navtool.png"_s << u"icons/hicolor/256x256/apps/navtool.png"_s << 32;
    QTest::newRow("larger before smaller")
        << u"icons/hicolor/48x48/apps/navtool.png"_s << u"icons/hicolor/24x24/apps/navtool.png"_s << 32;
    QTest::newRow("only smaller, scaled up") << u"icons/hicolor/16x16/apps/navtool.png"_s << QString() << 32;
    QTest::newRow("current theme before hicolor")
        << u"icons/test/32x32/apps/navtool.png"_s << u"icons2/hicolor/32x32/apps/navtool.png"_s << 32;
    QTest::newRow("exact size in hicolor before another size in the theme")
        << u"icons/hicolor/32x32/apps/navtool.png"_s << u"icons/test/48x48/apps/navtool.png"_s << 32;
    QTest::newRow("second icon folder") << u"icons2/hicolor/32x32/apps/navtool.png"_s << QString() << 32;
    QTest::newRow("theme before pixmaps")
        << u"icons/hicolor/16x16/apps/navtool.png"_s << u"share/pixmaps/navtool.png"_s << 32;
    QTest::newRow("pixmaps of a data folder") << u"share/pixmaps/navtool.png"_s << QString() << 32;
    QTest::newRow("xpm in pixmaps") << u"share/pixmaps/navtool.xpm"_s << QString() << 16;
    QTest::newRow("not a program's icon") << QString() << u"icons/hicolor/32x32/mimetypes/navtool.png"_s << 32;
    QTest::newRow("another program's icon") << QString() << u"icons/hicolor/32x32/apps/navtool2.png"_s << 32;
    QTest::newRow("theme that is not current") << QString() << u"icons/other/32x32/apps/navtool.png"_s << 32;
}

void TestProgramIcon::desktopIconLookup()
{
    QFETCH(QString, icon);
    QFETCH(QString, decoy);
    QFETCH(int, size);

    if (!icon.isEmpty()) {
        writeIcon(icon, Qt::magenta);
    }
    if (!decoy.isEmpty()) {
        writeIcon(decoy, Qt::cyan);
    }
    const QString program = write(u"navtool"_s, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    const auto keep = [](const char* name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    };
    const auto restore = [](const char* name, const std::optional<QByteArray>& value) {
        value ? qputenv(name, *value) : qunsetenv(name);
    };
    const std::optional<QByteArray> dataDirs = keep("XDG_DATA_DIRS");
    const std::optional<QByteArray> dataHome = keep("XDG_DATA_HOME");
    QIcon::setThemeSearchPaths({m_dir->filePath(u"icons"_s), m_dir->filePath(u"icons2"_s)});
    QIcon::setThemeName(u"test"_s);
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir->filePath(u"share"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(u"home"_s)));
    const QIcon found = FileProgramIcon().iconFor(program, size);
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
    restore("XDG_DATA_DIRS", dataDirs);
    restore("XDG_DATA_HOME", dataHome);

    if (icon.isEmpty()) {
        QVERIFY(found.isNull());
        return;
    }
    QCOMPARE(found.availableSizes(), QList<QSize> {QSize(size, size)});
    QCOMPARE(centreColour(found, size), QColor(Qt::magenta));
}

QTEST_MAIN(TestProgramIcon)
#include "TestProgramIcon.moc"
