#include "configurator/ReportList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "configurator/ScreenReader.h"

#include "settings/TextCodec.h"

namespace Configurator {

namespace {

constexpr int StoredValueRole = Qt::UserRole + 1;
constexpr int StoredBytesRole = Qt::UserRole + 2;
constexpr int StoredTextRole = Qt::UserRole + 3;

QList<int> rowsOf(const QItemSelection& selection)
{
    QList<int> rows;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!rows.contains(row)) {
                rows.append(row);
            }
        }
    }
    return rows;
}

} // namespace

ReportList::ReportList(QWidget* parent)
    : QTableWidget(parent)
{
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(qMax(17, fontMetrics().height() + 4));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);

    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportList::onSelectionChanged);
}

void ReportList::setColumns(const QStringList& captions, bool headerVisible)
{
    setColumnCount(int(captions.size()));
    setHorizontalHeaderLabels(captions);
    horizontalHeader()->setVisible(headerVisible);
}

int ReportList::appendRow(const QStringList& texts, const QIcon& icon)
{
    return insertRowAt(rowCount(), texts, icon);
}

int ReportList::insertRowAt(int row, const QStringList& texts, const QIcon& icon)
{
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column) {
        auto* item = new QTableWidgetItem(texts.value(column));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (column == 0) {
            item->setIcon(icon);
        }
        setItem(row, column, item);
    }
    return row;
}

QString ReportList::text(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void ReportList::setText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(text);
    }
}

void ReportList::setStoredEntry(int row, int column, const SettingsFile::StoredEntry& entry)
{
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setData(StoredValueRole, entry.value);
        cell->setData(StoredBytesRole, entry.bytes);
        cell->setData(StoredTextRole, cell->text());
    }
}

std::optional<SettingsFile::StoredEntry> ReportList::unchangedEntry(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    if (!cell || !cell->data(StoredTextRole).isValid() || cell->data(StoredTextRole).toString() != cell->text()) {
        return std::nullopt;
    }
    return SettingsFile::StoredEntry {cell->data(StoredValueRole).toByteArray(),
                                      cell->data(StoredBytesRole).toByteArray()};
}

QByteArray ReportList::value(int row, int column) const
{
    const std::optional<SettingsFile::StoredEntry> stored = unchangedEntry(row, column);
    return stored ? stored->value : bytesFromText(text(row, column));
}

QByteArray ReportList::bytesToWrite(int row, int column) const
{
    const std::optional<SettingsFile::StoredEntry> stored = unchangedEntry(row, column);
    return stored ? stored->bytes : bytesFromText(text(row, column));
}

int ReportList::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void ReportList::removeRowQuietly(int row)
{
    m_quiet = true;
    removeRow(row);
    // The removed row took the selection with it; the row that inherits the current index must
    // not pick it up.
    clearSelection();
    m_quiet = false;
}

void ReportList::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Insert) {
            emit insertPressed();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            emit deletePressed();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_F2) {
            emit editPressed();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void ReportList::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // After Qt has told of the focus on the list itself, which it does once this returns.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) {
            announceCurrentItem(this);
        }
    });
}

void ReportList::mousePressEvent(QMouseEvent* event)
{
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
    }
    QTableWidget::mousePressEvent(event);
}

void ReportList::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit listClicked();
    }
}

void ReportList::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (m_quiet) {
        return;
    }
    for (const int row : rowsOf(deselected)) {
        if (row < rowCount()) {
            emit rowSelectionChanged(row);
        }
    }
    for (const int row : rowsOf(selected)) {
        emit rowSelectionChanged(row);
    }
}

} // namespace Configurator
