// The movable item model under QAbstractItemModelTester.
#include "MoveableStandardItemModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QtTest>

// The tests fill a MoveableStandardItemModel with one row per letter, move rows about, and join
// the row texts into a string, so that the resulting order can be compared at a glance. Single
// moves run from a data table, and further tests cover persistent indexes and block moves. A
// QAbstractItemModelTester is attached after filling in each test that moves rows, so a wrong
// signal or an inconsistent index fails the test at the move itself.
class tst_MoveableModel : public QObject
{
    Q_OBJECT
private slots:
    void move_data();
    void move();
    void persistentIndexesFollow();
    void moveRowsBlocks();

private:
    static QString rows(const QStandardItemModel &model)
    {
        QString text;
        for (int r = 0; r < model.rowCount(); ++r)
            text += model.item(r)->text();
        return text;
    }
    // Besides its text each row carries its letter's code in a user role, and B is disabled, so a
    // move that shifts only the texts is noticed.
    static void fill(QStandardItemModel &model, const QString &letters)
    {
        for (QChar c : letters) {
            auto *item = new QStandardItem(QString(c));
            item->setData(c.unicode(), Qt::UserRole + 1);
            if (c == QLatin1Char('B'))
                item->setEnabled(false);
            model.appendRow(item);
        }
    }
};

// The destination is the row's final index, counted after the move: 0 to 2 turns ABCD into BCAD,
// with A at row 2. With four rows, 4 is therefore out of range both as source and as destination,
// and such calls leave the order alone and send no signal.
void tst_MoveableModel::move_data()
{
    QTest::addColumn<int>("src");
    QTest::addColumn<int>("dst");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("moved");
    QTest::newRow("2 to 0") << 2 << 0 << "CABD" << true;
    QTest::newRow("0 to 2") << 0 << 2 << "BCAD" << true;
    QTest::newRow("3 to 0") << 3 << 0 << "DABC" << true;
    QTest::newRow("0 to 3") << 0 << 3 << "BCDA" << true;
    QTest::newRow("1 to 1") << 1 << 1 << "ABCD" << false;
    QTest::newRow("past the end") << 1 << 4 << "ABCD" << false;
    QTest::newRow("no such row") << 4 << 0 << "ABCD" << false;
    QTest::newRow("negative") << -1 << 0 << "ABCD" << false;
}

void tst_MoveableModel::move()
{
    QFETCH(int, src);
    QFETCH(int, dst);
    QFETCH(QString, result);
    QFETCH(bool, moved);
    MoveableStandardItemModel model;
    fill(model, QStringLiteral("ABCD"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spies are made after fill(), so its insertions are not counted.
    QSignalSpy aboutToMove(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.move(src, dst);
    QCOMPARE(rows(model), result);
    QCOMPARE(aboutToMove.count(), moved ? 1 : 0);
    QCOMPARE(movedSpy.count(), moved ? 1 : 0);
    // The move must be announced as a move: a remove and insert pair would give the same order,
    // but views would lose their selection and persistent indexes.
    QCOMPARE(removed.count() + inserted.count() + changed.count(), 0);
    // Data and flags travel with their rows.
    for (int r = 0; r < model.rowCount(); ++r) {
        QStandardItem *item = model.item(r);
        QCOMPARE(item->data(Qt::UserRole + 1).toInt(), int(item->text().at(0).unicode()));
        QCOMPARE(item->isEnabled(), item->text() != QLatin1String("B"));
    }
}

void tst_MoveableModel::persistentIndexesFollow()
{
    MoveableStandardItemModel model;
    fill(model, QStringLiteral("ABCDE"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // One index per row is taken before the move, so position i in this list stands for the letter
    // that began at row i.
    QList<QPersistentModelIndex> indexes;
    for (int r = 0; r < model.rowCount(); ++r)
        indexes << QPersistentModelIndex(model.index(r, 0));
    model.move(3, 1); // A D B C E
    QCOMPARE(rows(model), QStringLiteral("ADBCE"));
    for (const QPersistentModelIndex &index : indexes) {
        QVERIFY(index.isValid());
        QCOMPARE(index.data().toString(), model.data(index).toString());
    }
    // D moved from row 3 to row 1, which pushed B from 1 to 2, while E at row 4 lies outside the
    // moved range and stays.
    QCOMPARE(indexes.at(3).row(), 1);
    QCOMPARE(indexes.at(3).data().toString(), QStringLiteral("D"));
    QCOMPARE(indexes.at(1).row(), 2);
    QCOMPARE(indexes.at(1).data().toString(), QStringLiteral("B"));
    QCOMPARE(indexes.at(4).row(), 4);
}

void tst_MoveableModel::moveRowsBlocks()
{
    MoveableStandardItemModel model;
    fill(model, QStringLiteral("ABCDEF"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Here the destination follows Qt's moveRows rule, the row before which the block goes,
    // counted before the move. B C, rows 1 and 2, goes before row 5, which is F; move() counts
    // differently.
    QVERIFY(model.moveRows(QModelIndex(), 1, 2, QModelIndex(), 5)); // A D E B C F
    QCOMPARE(rows(model), QStringLiteral("ADEBCF"));
    QVERIFY(model.moveRows(QModelIndex(), 3, 3, QModelIndex(), 0)); // B C F A D E
    QCOMPARE(rows(model), QStringLiteral("BCFADE"));
    QVERIFY(!model.moveRows(QModelIndex(), 1, 2, QModelIndex(), 2)); // inside the block
    QVERIFY(!model.moveRows(QModelIndex(), 1, 2, QModelIndex(), 3)); // right after it
    // An empty block is refused, and so is one that runs past the end: two rows from row 5 would
    // need a row 6, and the last is 5.
    QVERIFY(!model.moveRows(QModelIndex(), 1, 0, QModelIndex(), 0));
    QVERIFY(!model.moveRows(QModelIndex(), 5, 2, QModelIndex(), 0));
    QCOMPARE(rows(model), QStringLiteral("BCFADE"));
}

QTEST_MAIN(tst_MoveableModel)
#include "tst_moveablemodel.moc"
