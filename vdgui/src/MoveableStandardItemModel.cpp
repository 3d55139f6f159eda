/*
 * A standard item model whose top-level rows can be moved while views keep their selection and
 * persistent indexes. move() turns a final position into Qt's "insert before" position, and
 * moveRows() does the work between beginMoveRows() and endMoveRows().
 */
#include "MoveableStandardItemModel.h"

#include <QVector>

#include <algorithm>

MoveableStandardItemModel::MoveableStandardItemModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

MoveableStandardItemModel::~MoveableStandardItemModel() = default;

void MoveableStandardItemModel::move(int src, int dst)
{
    // Moving down needs dst + 1 because the target is counted before the row leaves: with five
    // rows, move(1, 3) asks for "before row 4", and the row ends at 3.
    moveRows(QModelIndex(), src, 1, QModelIndex(), dst < src ? dst : dst + 1);
}

bool MoveableStandardItemModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                         const QModelIndex &destinationParent, int destinationChild)
{
    Q_UNUSED(sourceParent)
    Q_UNUSED(destinationParent)
    const int rows = rowCount();
    if (count < 1 || sourceRow < 0 || sourceRow + count > rows || destinationChild < 0
        || destinationChild > rows)
        return false;
    // Qt refuses a target inside or right next to the moved rows, so move(2, 2) returns here with
    // nothing changed.
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(), destinationChild))
        return false;

    // The rows stay where they are; their data and flags rotate through the
    // span the move covers. Taking rows out and back in would drop the
    // persistent indexes that endMoveRows() is to carry along.
    const int first = std::min(sourceRow, destinationChild);
    const int last = std::max(sourceRow + count, destinationChild) - 1;
    struct RowContent
    {
        QMap<int, QVariant> data;
        Qt::ItemFlags flags;
    };
    QVector<RowContent> span;
    for (int row = first; row <= last; ++row) {
        const QModelIndex idx = index(row, 0);
        span.append({ itemData(idx), item(row) ? item(row)->flags() : Qt::ItemFlags() });
    }
    // For rows B C D at 1 to 3, moving 3 to 1 rotates them to D B C, and moving 1 to 3 gives C D
    // B.
    if (destinationChild < sourceRow)
        std::rotate(span.begin(), span.begin() + (sourceRow - first), span.end());
    else
        std::rotate(span.begin(), span.begin() + count, span.end());

    // Views learn of the move from endMoveRows() alone; a data change signal per row would reach
    // them in mid-move.
    const bool blocked = blockSignals(true);
    for (int row = first; row <= last; ++row) {
        const QModelIndex idx = index(row, 0);
        // setItemData() leaves roles that are not in its map untouched, so the old row's roles
        // must go first.
        clearItemData(idx);
        setItemData(idx, span.at(row - first).data);
        if (QStandardItem *rowItem = item(row))
            rowItem->setFlags(span.at(row - first).flags);
    }
    blockSignals(blocked);
    endMoveRows();
    return true;
}
