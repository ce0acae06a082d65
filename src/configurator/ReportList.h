#pragma once

#include <QStringList>
#include <QTableWidget>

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
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    bool m_quiet = false;
};

} // namespace Configurator
