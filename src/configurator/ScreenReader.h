#pragma once

#include <QWidget>

class QAbstractItemView;
class QMenu;

namespace Configurator {

// What Qt 6.4 leaves out for a screen reader on Linux, where the accessibility bridge has no
// selection interface: a drop-down list offers its shown item as its text, so a screen reader says
// it on focus and, as the text of the list changes, says the new item; and a text field tells of
// the focus before its caret, so that a screen reader says the field as the focus reaches it.
// Installed once, before the first window.
void installScreenReaderSupport();

// Tells a screen reader which row of the list is current, as if the focus had just moved to it:
// a list that takes the focus otherwise says only that it is a list.
void announceCurrentItem(QAbstractItemView* view);

// Each time the menu opens, its active entry, or else its first, is told to a screen reader, which
// otherwise hears nothing until an arrow key moves. Called once for a menu.
void sayActiveEntryOnOpening(QMenu* menu);

// An invisible widget through which a screen reader hears a text as a notification: the way to
// tell of a change in a label that has no focus.
class Announcer final : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    void announce(const QString& text);
};

} // namespace Configurator
