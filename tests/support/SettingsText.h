#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QSize>

// The text of a settings file for a test, written line by line as the programs write it: each line
// ended with CRLF, keys and values as bytes. Each call adds lines in call order, so a test can
// also write what the programs never would (a list's entries out of order, a count that lies):
//     SettingsText().section("Settings").set("StartApplication", 1).programs({{"Mapa", "/opt/mapa"}})
// A file whose bytes are the point of a test (line breaks of other systems, a missing last line
// break, NUL bytes) is written as the literal bytes instead.
class SettingsText
{
public:
    struct Program
    {
        // No "Parameters[i]" line when the parameters are null.
        Program(const QByteArray& name, const QByteArray& path, const QByteArray& parameters = QByteArray())
            : name(name)
            , path(path)
            , parameters(parameters)
        {
        }

        QByteArray name;
        QByteArray path;
        QByteArray parameters;
    };

    // "[name]".
    SettingsText& section(const QByteArray& name);
    // "key=value"; a number as a decimal, so true is 1.
    SettingsText& set(const QByteArray& key, const QByteArray& value);
    SettingsText& set(const QByteArray& key, int value);
    // A line as it is: a comment, a blank line, junk.
    SettingsText& line(const QByteArray& text);
    // [list] with "Count" and "Command[i]" for each command.
    SettingsText& commands(const QByteArray& list, const QByteArrayList& commands);
    // [Application] with "Count" and "Name[i]", "Path[i]", "Parameters[i]" for each program.
    SettingsText& programs(const QList<Program>& programs);
    // "[Window 1024x768]" with the four keys the launcher writes there.
    SettingsText& window(const QSize& screen, const QRect& outer);
    // Another text's lines after these.
    SettingsText& append(const SettingsText& more);

    const QByteArray& bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// For a column of a data-driven test.
Q_DECLARE_METATYPE(SettingsText)
