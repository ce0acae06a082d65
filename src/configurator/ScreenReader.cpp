#include "configurator/ScreenReader.h"

#include <utility>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Configurator {

namespace {

// One announcement: Orca keeps, of the events of one object waiting for it, the last alone, so each
// announcement is an object of its own. It is hidden by the next and goes a while later.
class Announcement final : public QWidget
{
    Q_OBJECT

public:
    Announcement(const QString& text, QWidget* parent)
        : QWidget(parent)
    {
        setAccessibleName(text);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
};

constexpr int AnnouncementLifeMs = 30000;

// A drop-down list whose shown item is also its text. Orca takes the value of a drop-down list from
// the selection interface, which Qt 6.4's bridge does not offer, or else from its text; and it says
// a changed text of the focused control when the new text is the selected text, as in a drop-down
// list one types into. So the whole text reads as selected, and each change of the item is told as
// the text replaced.
class ComboBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
        , m_shown(box->currentText())
    {
        QObject::connect(box, &QComboBox::currentTextChanged, box, [this, box](const QString& text) {
            const QString before = std::exchange(m_shown, text);
            if (before != text && QAccessible::isActive()) {
                // Told as an insertion alone: Orca says a removed selected text as "selection deleted".
                QAccessibleTextUpdateEvent event(box, 0, QString(), text);
                QAccessible::updateAccessibility(&event);
            }
        });
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value || (kind == QAccessible::Name && box()->accessibleName().isEmpty())) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    // The open list, as Qt's own drop-down list has it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList {showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction()) {
            box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return box()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->currentText().size()); }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = selectionIndex == 0 ? characterCount() : 0;
    }
    int selectionCount() const override { return characterCount() > 0 ? 1 : 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString m_shown;
};

// A menu's entry as Qt's own, with what Qt 6.4 leaves out: the entry's tooltip (what it does) as
// its description, and a word that an entry opens a submenu. Qt asks for an entry's
// interface by its action before it makes one of its own.
class MenuEntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuEntryAccessible(QMenu* menu, QAction* action)
        : m_menu(menu)
        , m_action(action)
    {
    }

    bool isValid() const override { return m_menu && m_action; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_menu.data()); }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int childCount() const override { return submenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid()) {
            return {};
        }
        switch (kind) {
        case QAccessible::Name:
            return name();
        case QAccessible::Description:
            // Without a tooltip of its own an action's tooltip is its text.
            if (m_action->toolTip() != name()) {
                return m_action->toolTip();
            }
            return submenu() ? u"Otwiera podmenu: strzałka w prawo"_s : QString();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect place = m_menu->actionGeometry(m_action);
        return {m_menu->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override
    {
        if (isValid() && m_action->isSeparator()) {
            return QAccessible::Separator;
        }
        // Qt's menu finds its entries by these two roles alone; a submenu is told in the description.
        return QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_menu->isVisible() || !m_action->isVisible();
        state.disabled = !m_action->isEnabled();
        state.focusable = m_action->isEnabled();
        state.focused = m_menu->activeAction() == m_action;
        state.hotTracked = state.focused;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = submenu() != nullptr;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        if (!isValid() || m_action->isSeparator() || !m_action->isEnabled()) {
            return {};
        }
        return {submenu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& action) override
    {
        if (!actionNames().contains(action)) {
            return;
        }
        if (submenu()) {
            m_menu->setActiveAction(m_action);
        } else {
            m_action->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QMenu* submenu() const { return m_action ? m_action->menu<QMenu*>() : nullptr; }
    QString name() const
    {
        // "&&" shows one "&"; a single one marks the shortcut letter.
        const QString text = m_action->text();
        QString shown;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'&' && i + 1 < text.size()) {
                ++i;
            }
            shown += text.at(i);
        }
        return shown;
    }

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// An announcement is heard as a notification: Orca says one as it appears.
class AnnouncementAccessible final : public QAccessibleWidget
{
public:
    explicit AnnouncementAccessible(QWidget* announcement)
        : QAccessibleWidget(announcement, QAccessible::Notification)
    {
    }

    // Orca says a notification with the window it is in, all of the window's labels with it; one
    // of the application's own is said alone.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

// A line edit tells of its caret the first time it takes the focus, before Qt tells of the focus;
// Orca then takes the field for focused already and says nothing of it. Told of its caret as it is
// shown, the field tells nothing more on its first focus, as on every later one.
class CaretToldOnShow final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->hasSelectedText()) {
                edit->setCursorPosition(edit->cursorPosition());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QAccessibleInterface* screenReaderInterface(const QString& className, QObject* object)
{
    if (auto* box = qobject_cast<QComboBox*>(object); box && !box->isEditable() && className == u"QComboBox"_s) {
        return new ComboBoxAccessible(box);
    }
    if (auto* action = qobject_cast<QAction*>(object); action && className == u"QAction"_s) {
        for (QObject* owner : action->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(owner)) {
                return new MenuEntryAccessible(menu, action);
            }
        }
        return nullptr;
    }
    if (auto* announcement = qobject_cast<Announcement*>(object);
        announcement && className == QLatin1StringView(Announcement::staticMetaObject.className())) {
        return new AnnouncementAccessible(announcement);
    }
    return nullptr;
}

} // namespace

void installScreenReaderSupport()
{
    QAccessible::installFactory(screenReaderInterface);
    qApp->installEventFilter(new CaretToldOnShow(qApp));
}

void announceCurrentItem(QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    if (!QAccessible::isActive() || !current.isValid() || !view->selectionModel()->isSelected(current)) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(current.row(), current.column()) : nullptr;
    if (cell) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void sayActiveEntryOnOpening(QMenu* menu)
{
    // Once the menu is on screen. A submenu opened from the keyboard has its first entry active
    // without telling anyone: the entry is told again.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        QTimer::singleShot(0, menu, [menu] {
            if (!menu->isVisible() || !QAccessible::isActive()) {
                return;
            }
            QAction* active = menu->activeAction();
            if (!active) {
                // As the Down key does: making an entry active through the menu's own function
                // would open the submenu of a family at once.
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &down);
                return;
            }
            QAccessibleEvent focus(menu, QAccessible::Focus);
            focus.setChild(int(menu->actions().indexOf(active)));
            QAccessible::updateAccessibility(&focus);
        });
    });
}

Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"Announcer"_s);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
}

void Announcer::announce(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    for (QWidget* earlier : findChildren<Announcement*>()) {
        earlier->hide();
    }
    auto* announcement = new Announcement(text, this);
    announcement->show();
    QTimer::singleShot(AnnouncementLifeMs, announcement, &QObject::deleteLater);
}

} // namespace Configurator

#include "ScreenReader.moc"
