#pragma once

#include "VdGlobal.h"

#include <QStandardItemModel>

// A single-column list of standard items that QML can reorder with move().
// A move is announced and carried out as one row move: persistent indexes
// follow the moved rows.
class VDGUI_EXPORT MoveableStandardItemModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit MoveableStandardItemModel(QObject *parent = nullptr);
    ~MoveableStandardItemModel() override;

    // Moves the row at src so that it ends up at index dst.
    Q_INVOKABLE void move(int src, int dst);
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
};
