// Writes a small Windows executable whose first icon is a plain square of the given colour, for the
// desktop sessions that show a program row with its icon.
// usage: WritePeFixture OUTPUT COLOUR
#include <cstdio>

#include <QColor>
#include <QCoreApplication>
#include <QFile>

#include "support/PeFixture.h"

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 || !QColor::isValidColorName(arguments.at(2))) {
        std::fputs("usage: WritePeFixture OUTPUT COLOUR\n", stderr);
        return 2;
    }
    const QColor colour = QColor::fromString(arguments.at(2));
    const QByteArray bytes
        = PeFixture::executable(
              {false, {{{PeFixture::bmpIconImage(32, colour), PeFixture::bmpIconImage(16, colour)}, QString(), 1}}})
              .bytes;
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fputs("cannot write the executable\n", stderr);
        return 1;
    }
    return 0;
}
