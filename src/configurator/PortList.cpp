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
    for (const SerialPortEntry& port : ports) {
        list->addItem(port.name);
        list->setItemData(list->count() - 1, port.description, DescriptionRole);
    }
    list->setItemDelegate(new DescribedPortDelegate(list));
    // The open list is as wide as its longest text, also of a name added later (a stored
    // /dev/serial/by-id/… link): the box itself is narrow and cuts it.
    const auto fit = [list] {
        int widest = 0;
        const QFontMetrics metrics = list->view()->fontMetrics();
        for (int i = 0; i < list->count(); ++i) {
            widest = qMax(widest,
                          metrics.horizontalAdvance(
                              describedName(list->itemText(i), list->itemData(i, DescriptionRole).toString())));
        }
        // Room for the item's margins and a scroll bar beside the longest text.
        constexpr int Margins = 40;
        list->view()->setMinimumWidth(qMax(list->width(), widest + Margins));
    };
    fit();
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, fit);
    // The whole name on hover.
    const auto tell = [list] {
        const int at = list->currentIndex();
        list->setToolTip(at < 0 ? QString()
                                : describedName(list->itemText(at), list->itemData(at, DescriptionRole).toString()));
    };
    tell();
    QObject::connect(list, &QComboBox::currentIndexChanged, list, tell);
}

} // namespace Configurator
