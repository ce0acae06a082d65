#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTableWidget>

#include "settings/SettingsFile.h"

namespace Configurator {

// A list of rows in report style: grid lines, whole-row single selection, no editing in place,
// columns sharing the list's width, and the selection as visible without the focus as with it.
//
// rowSelectionChanged is raised once for every row that loses the selection and then once for
// every row that gains it; listClicked after a mouse click into the list, once the click has
// changed the selection. A click on the empty part of the list clears the selection. Tab leaves the
// list rather than walking its cells; Insert and Delete are passed on as insertPressed and
// deletePressed, Enter and F2 as editPressed. Taking the focus, it tells a screen reader which row is
// selected.
class ReportList final : public QTableWidget
{
    Q_OBJECT

public:
    explicit ReportList(QWidget* parent = nullptr);

    void setColumns(const QStringList& captions, bool headerVisible);
    // Appends a row with these texts, the first one its caption; returns its index.
    int appendRow(const QStringList& texts, const QIcon& icon = QIcon());
    // Inserts such a row before row (at the end when row is the row count); returns its index.
    int insertRowAt(int row, const QStringList& texts, const QIcon& icon = QIcon());
    QString text(int row, int column = 0) const;
    void setText(int row, int column, const QString& text);
    // A cell loaded from the settings file keeps the entry it was read from: while its text is the
    // one shown for the entry, the entry's value is what a program reads and its stored bytes are
    // what is written back, so that an entry nobody changed keeps every byte (a windows-1250 text
    // is not re-encoded, a value longer than a read returns is not cut). A text changed is the
    // user's, encoded as any text typed.
    void setStoredEntry(int row, int column, const SettingsFile::StoredEntry& entry);
    QByteArray value(int row, int column = 0) const;
    QByteArray bytesToWrite(int row, int column = 0) const;
    // The selected row, or -1.
    int selectedRow() const;
    // Removes the row without raising rowSelectionChanged.
    void removeRowQuietly(int row);

signals:
    void rowSelectionChanged(int row);
    void listClicked();
    void insertPressed();
    void deletePressed();
    void editPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The stored entry of the cell while its text is the one shown for it.
    std::optional<SettingsFile::StoredEntry> unchangedEntry(int row, int column) const;
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    bool m_quiet = false;
};

} // namespace Configurator
