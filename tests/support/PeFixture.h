#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

// Builds Windows icon files and PE executables in memory for tests: nothing here runs a Windows
// tool, so every fixture is made from scratch by the test that needs it.
namespace PeFixture {

// One icon image of edge size filled with colour: a 32-bit DIB (BITMAPINFOHEADER, colour rows
// bottom-up, AND mask) or a PNG stream, as icons store them.
QByteArray bmpIconImage(int size, const QColor& colour);
QByteArray pngIconImage(int size, const QColor& colour);

// An .ico file holding the images in order.
QByteArray icoFile(const QList<QByteArray>& images);

struct IconGroup
{
    QList<QByteArray> images;
    // A named group when set; otherwise numbered by id.
    QString name;
    quint16 id = 1;
};

struct Options
{
    bool pe32plus = false;
    // Without groups the executable has no resource section at all.
    QList<IconGroup> groups;
};

// The executable and the file offsets of the pieces tests damage on purpose.
struct Executable
{
    QByteArray bytes;
    int peHeader = 0; // "PE\0\0"
    int sectionTable = 0; // the first section header
    int resourceSection = 0; // the resource section's data (the root directory)
    int firstGroupLeaf = 0; // the language entry of the first icon group (8 bytes)
    int firstGroupData = 0; // the first group's GRPICONDIR
    int firstIconLeaf = 0; // the data entry (IMAGE_RESOURCE_DATA_ENTRY) of the first icon image
};

// A minimal executable (one code section, resources in ".rsrc"). Groups are stored as a linker
// stores them: named groups first, by name, then numbered ones by ascending id.
Executable executable(const Options& options);

// Little-endian patches for damaging a fixture.
void put16(QByteArray& bytes, int at, quint16 value);
void put32(QByteArray& bytes, int at, quint32 value);

} // namespace PeFixture
