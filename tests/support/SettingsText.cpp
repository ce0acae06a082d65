#include "support/SettingsText.h"

SettingsText& SettingsText::section(const QByteArray& name)
{
    return line('[' + name + ']');
}

SettingsText& SettingsText::set(const QByteArray& key, const QByteArray& value)
{
    return line(key + '=' + value);
}

SettingsText& SettingsText::set(const QByteArray& key, int value)
{
    return set(key, QByteArray::number(value));
}

SettingsText& SettingsText::line(const QByteArray& text)
{
    m_bytes += text + "\r\n";
    return *this;
}

SettingsText& SettingsText::commands(const QByteArray& list, const QByteArrayList& commands)
{
    section(list).set("Count", int(commands.size()));
    for (int i = 0; i < commands.size(); ++i) {
        set("Command[" + QByteArray::number(i) + ']', commands.at(i));
    }
    return *this;
}

SettingsText& SettingsText::programs(const QList<Program>& programs)
{
    section("Application").set("Count", int(programs.size()));
    for (int i = 0; i < programs.size(); ++i) {
        const QByteArray index = '[' + QByteArray::number(i) + ']';
        const Program& program = programs.at(i);
        set("Name" + index, program.name).set("Path" + index, program.path);
        if (!program.parameters.isNull()) {
            set("Parameters" + index, program.parameters);
        }
    }
    return *this;
}

SettingsText& SettingsText::window(const QSize& screen, const QRect& outer)
{
    return section("Window " + QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()))
        .set("Left", outer.left())
        .set("Top", outer.top())
        .set("Width", outer.width())
        .set("Height", outer.height());
}

SettingsText& SettingsText::append(const SettingsText& more)
{
    m_bytes += more.m_bytes;
    return *this;
}
