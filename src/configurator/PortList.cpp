#include "configurator/PortList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace Configurator {

namespace {

constexpr int DescriptionRole = Qt::UserRole + 1;

QString describedName(const QString& name, const QString& description)
{
    return description.isEmpty() ? name : name + u"  ("_s + description + u')';
}

class DescribedPortDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = describedName(option->text, index.data(DescriptionRole).toString());
    }
};

} // namespace

void showPortDescriptions(QComboBox* list, const QList<SerialPortEntry>& ports)
{
    int widest = 0;
    const QFontMetrics metrics = list->view()->fontMetrics();
    for (const SerialPortEntry& port : ports) {
        list->addItem(port.name);
        list->setItemData(list->count() - 1, port.description, DescriptionRole);
        widest = qMax(widest, metrics.horizontalAdvance(describedName(port.name, port.description)));
    }
    list->setItemDelegate(new DescribedPortDelegate(list));
    // Room for the item's margins and a scroll bar beside the longest text.
    constexpr int Margins = 40;
    list->view()->setMinimumWidth(qMax(list->width(), widest + Margins));
}

} // namespace Configurator
