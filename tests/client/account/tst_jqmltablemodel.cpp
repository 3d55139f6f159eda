// The dialling-code models of the account controller: the rows that the
// server's list gives, the roles a QML table reads, and the search.
#include "lobby/CAccountManager.h"
#include "lobby/JQmlTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// "HOT" (China), "Z" (China again, Canada) and elements that are no objects.
const char *const kList = R"({"data":[
  {"name":" hot ","data":[{"name":"中国","code":"86","codeName":"CN","regex":" ^(86){0,1}-1\\d{6,10}$ ","maxLength":8}]},
  "not a group",
  {"name":"Z","data":[{"name":"中国","code":"86","codeName":"CN","regex":"second","maxLength":13},
                      {"name":"Canada","code":"1","codeName":"CA","regex":"^(1){0,1}-\\d{10}$"},
                      5]}
]})";
// The text of the single row that the search model holds when a key matches nothing. It is a
// result row like the others, so the row count is then 1, not 0.
const QString kNotFound = QStringLiteral("没有找到相关的国家或地区");
} // namespace

// QtTest runs the private slots; init and cleanup surround every one of them, and every data row
// of search too, so no test sees another's lists. The manager is built without its two
// collaborators, and the lists are passed in as text.
class TestJQmlTableModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<CAccountManager> m_manager;
    // The testers watch models obtained from the manager, so they are declared after it: members
    // are destroyed in reverse order, which ends the testers first.
    std::unique_ptr<QAbstractItemModelTester> m_prefixTester;
    std::unique_ptr<QAbstractItemModelTester> m_searchTester;

    JQmlTableModel *prefix() { return m_manager->get_phone_prefix_model(); }
    JQmlTableModel *found() { return m_manager->get_phone_prefix_search_model(); }

    // Reads one column from top to bottom as text. A cell without a value comes out as an empty
    // string, as the code of a group title does.
    QStringList column(JQmlTableModel *model, int col)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->indexData(r, col).toString();
        return out;
    }

private slots:
    void init()
    {
        m_manager = std::make_unique<CAccountManager>(nullptr, nullptr);
        // Both models are checked throughout each test.
        m_prefixTester = std::make_unique<QAbstractItemModelTester>(
            prefix(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_searchTester = std::make_unique<QAbstractItemModelTester>(
            found(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // Same order as destruction: the testers go before the manager whose models they watch.
        m_prefixTester.reset();
        m_searchTester.reset();
        m_manager.reset();
    }

    void rolesNameTheColumns()
    {
        const QStringList roles { "name", "code", "codeName", "regex", "maxLength" };
        QCOMPARE(prefix()->roles(), roles);
        // An empty role list is ignored; the five names stay.
        prefix()->setRoles({});
        QCOMPARE(prefix()->roles(), roles);
        const QHash<int, QByteArray> names = prefix()->roleNames();
        QCOMPARE(names.size(), 5);
        // Role numbers start at 306 and follow the column order, so "name" is 306, "code" 307 and
        // "maxLength" 310.
        for (int i = 0; i < roles.size(); ++i)
            QCOMPARE(names.value(306 + i), roles.at(i).toUtf8());
    }

    void listBecomesRows()
    {
        // The spy must exist before model_init, which itself emits the signal.
        QSignalSpy regexChanged(m_manager.get(), &CAccountManager::defaultRegexChanged);
        QCOMPARE(m_manager->model_init(kList), 0);
        // Each group gives a title row followed by its entries: 0 title, 1 China, 2 title, 3
        // China, 4 Canada. " hot " is recognised despite its blanks and small letters and shown as
        // 热门. The string and the number 5 in the list give no row.
        QCOMPARE(column(prefix(), 0), QStringList({ "热门", "中国", "Z", "中国", "Canada" }));
        QCOMPARE(column(prefix(), 1), QStringList({ "", "86", "", "86", "1" }));
        QCOMPARE(prefix()->columnCount(), 5);
        // Titles cannot be chosen and are written smaller; entries carry no such mark.
        for (int r : { 0, 2 }) {
            QCOMPARE(prefix()->indexData(r, 0, JQmlTableModel::kNoSelectRole).toInt(), 1);
            QCOMPARE(prefix()->indexData(r, 0, JQmlTableModel::kTextPixelSizeRole).toInt(), 16);
        }
        for (int r : { 1, 3, 4 })
            QVERIFY(!prefix()->indexData(r, 0, JQmlTableModel::kNoSelectRole).isValid());
        // The popular group's entries have no search key.
        QVERIFY(!prefix()->indexData(1, 0, JQmlTableModel::kSearchRole).isValid());
        QCOMPARE(prefix()->indexData(3, 0, JQmlTableModel::kSearchRole).toString(), QString("中国+86"));
        QCOMPARE(prefix()->indexData(4, 0, JQmlTableModel::kSearchRole).toString(), QString("Canada+1"));
        // A column role reads that column of the row.
        QCOMPARE(prefix()->data(prefix()->index(4, 0), 307).toString(), QString("1"));
        // Role 308 is 306 + 2, so column 2 is read although the index points at column 0.
        QCOMPARE(prefix()->data(prefix()->index(4, 0), 308).toString(), QString("CA"));
        // 311 is one past the last column role and gives an invalid value.
        QVERIFY(!prefix()->data(prefix()->index(4, 0), 306 + 5).isValid());
        // maxLength: 8 raised to 11, 13 kept, missing 11.
        QCOMPARE(prefix()->indexData(1, 4).toInt(), 11);
        QCOMPARE(prefix()->indexData(3, 4).toInt(), 13);
        QCOMPARE(prefix()->indexData(4, 4).toInt(), 11);
        // The default pattern: the first "86" only, trimmed.
        QCOMPARE(m_manager->defaultRegex(), QString("^(86){0,1}-1\\d{6,10}$"));
        // One signal for the whole list, although two entries carry the code 86.
        QCOMPARE(regexChanged.size(), 1);
        // Setting the value it already has still emits.
        m_manager->setDefaultRegex(m_manager->defaultRegex());
        QCOMPARE(regexChanged.size(), 2);
    }

    // The regex column tells the two China rows apart: "second" belongs to row 3. Row 1 has no
    // search key, so China is found once, not twice.
    void search_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("regexes");
        QTest::newRow("86") << "86" << 0 << QStringList { "中国" } << QStringList { "second" };
        QTest::newRow("中国") << "中国" << 0 << QStringList { "中国" } << QStringList { "second" };
        QTest::newRow("+86") << "+86" << 0 << QStringList { "中国" } << QStringList { "second" };
        // Case does not matter: "ca" finds "Canada+1".
        QTest::newRow("ca") << "ca" << 0 << QStringList { "Canada" } << QStringList { "^(1){0,1}-\\d{10}$" };
        // A blank key is refused with -1, and the rows of the search before it are gone as well.
        QTest::newRow("blank") << "   " << -1 << QStringList() << QStringList();
        QTest::newRow("nothing") << "zzz" << 0 << QStringList { kNotFound } << QStringList { "" };
    }

    void search()
    {
        QFETCH(QString, key);
        QFETCH(int, result);
        QFETCH(QStringList, names);
        QFETCH(QStringList, regexes);
        QCOMPARE(m_manager->model_init(kList), 0);
        // A search replaces the previous one.
        QCOMPARE(m_manager->model_search("a"), 0);
        QCOMPARE(m_manager->model_search(key), result);
        QCOMPARE(column(found(), 0), names);
        QCOMPARE(column(found(), 3), regexes);
        if (names == QStringList { kNotFound }) {
            QCOMPARE(found()->columnCount(), 5);
            // The row cannot be chosen, like a group title, but its text size is 20 instead of 16.
            QCOMPARE(found()->indexData(0, 0, JQmlTableModel::kNoSelectRole).toInt(), 1);
            QCOMPARE(found()->indexData(0, 0, JQmlTableModel::kTextPixelSizeRole).toInt(), 20);
        } else if (!names.isEmpty()) {
            // Copies: the search key and the display values come along.
            QVERIFY(found()->indexData(0, 0, JQmlTableModel::kSearchRole).toString().contains(names.first()));
            // The comparison adds 0 or 1: China is row 3 of the full list, Canada row 4. Role 307
            // on the left and column 1 on the right are the same cell, the code.
            QCOMPARE(found()->data(found()->index(0, 0), 307), prefix()->indexData(3 + (key == "ca"), 1));
        }
    }

    // The order matters: the good list comes first, so that the empty text can be seen to keep its
    // five rows and the unusable text after it to clear them.
    void unusableLists()
    {
        QCOMPARE(m_manager->model_init(kList), 0);
        QCOMPARE(m_manager->model_init(QString()), -1);
        QCOMPARE(prefix()->rowCount(), 5); // left as it was
        QCOMPARE(m_manager->model_init("<html>busy</html>"), 0);
        QCOMPARE(prefix()->rowCount(), 0);
        // "data" must be an array; an object there counts as a list without groups.
        QCOMPARE(m_manager->model_init(R"({"data":{"name":"HOT"}})"), 0);
        QCOMPARE(prefix()->rowCount(), 0);
        // Searching an empty list is no error: it returns 0 and gives the not-found row.
        QCOMPARE(m_manager->model_search("86"), 0);
        QCOMPARE(column(found(), 0), QStringList { kNotFound });
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestJQmlTableModel)
#include "tst_jqmltablemodel.moc"
