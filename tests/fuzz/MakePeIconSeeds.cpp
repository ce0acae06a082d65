// Writes the fuzzer's seed files: the same kinds of fixture the icon tests build.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "support/PeFixture.h"

using namespace Qt::StringLiterals;
using PeFixture::bmpIconImage;
using PeFixture::pngIconImage;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QList<QByteArray> images {bmpIconImage(16, Qt::red), bmpIconImage(32, Qt::green), pngIconImage(48, Qt::blue)};

    PeFixture::Options twoGroups;
    twoGroups.pe32plus = true;
    twoGroups.groups = {{{bmpIconImage(16, Qt::cyan)}, QString(), 3}, {images, u"APP"_s, 1}};

    const QList<std::pair<QString, QByteArray>> seeds {
        {u"pe32.exe"_s, PeFixture::executable({false, {{images, QString(), 1}}}).bytes},
        {u"pe32plus-two-groups.dll"_s, PeFixture::executable(twoGroups).bytes},
        {u"no-resources.exe"_s, PeFixture::executable({}).bytes},
        {u"icon.ico"_s, PeFixture::icoFile(images)},
    };
    for (const auto& [name, bytes] : seeds) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return 1;
        }
    }
    return 0;
}
