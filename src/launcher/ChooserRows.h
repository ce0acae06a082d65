#pragma once

#include <QFrame>
#include <QList>

class QIcon;
class QPushButton;

namespace Launcher {

// The chooser's box of rows, one a program: a raised panel with the program's icon on the left and
// a button with its name; the button's "Tag" is the row's index. Rows are added in index order and
// never removed.
class ChooserRows final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 36;
    static constexpr int IconEdge = 32;

    explicit ChooserRows(QWidget* parent = nullptr);

    // Adds a row below the others; a null icon leaves the icon's place empty.
    void addRow(const QString& caption, const QIcon& icon);
    qsizetype count() const { return m_rows.size(); }
    // Makes every row as wide as the box.
    void fitRows();

signals:
    // A click, or Enter on the focused button as Space does.
    void launchClicked(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row
    {
        QFrame* panel;
        QPushButton* button;
    };
    QList<Row> m_rows;
};

} // namespace Launcher
