// The classroom quality-report records: the flat JSON of each record, the
// memory text of the machine report and the holder of a class's video records.
#include "TestApp.h"
#include "TestEnv.h"

#include "common/ClientSystemInfo.h"
#include "common/CommonAPI.h"
#include "common/CorvaleAppBase.h"
#include "services/WsDataAVQuality.h"
#include "services/WsDataLocalVideo.h"
#include "services/WsDataNetworkMachine.h"
#include "services/WsDataRemoteVideo.h"
#include "services/ZorvanDataCenter.h"

#include <QtTest>

#include <memory>

namespace {
using Factory = WsDataBase *(*)(int);
// Gives each record class's constructor the shape of a plain function, as a constructor's address
// cannot be taken and a data row needs a value to hold. The caller owns the returned record.
template<typename T> WsDataBase *make(int id)
{
    return new T(id);
}

// Kept in the order the properties are declared, not sorted: flatJson() compares it with the meta
// object as it stands and sorts only its own copy for the JSON.
const QStringList kBaseKeys { "id", "client_version", "$os", "client" };
} // namespace

// Lets QTest carry the function pointer in a data column; addColumn and QFETCH need the metatype.
Q_DECLARE_METATYPE(Factory)

class TestQualityRecords : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs the slots by name: flatJson_data() fills the table, then flatJson() runs once
    // for each row.
    void flatJson_data();
    void flatJson();
    void teacherClient();
    void ramText_data();
    void ramText();
    void videoRecordsOfAClass();
};

void TestQualityRecords::flatJson_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<QStringList>("ownKeys");
    QTest::addColumn<double>("startValue");
    // The cast picks the template instance and gives the cell the exact column type, which QTest
    // checks. For the same reason the start values are written as doubles, 0.0 and not 0.
    QTest::newRow("machine") << Factory(&make<WsDataNetworkMachine>)
                             << QStringList { "cpuA", "cpuT", "RAML", "RAMT", "tx", "rx" } << 0.0;
    QTest::newRow("local video") << Factory(&make<WsDataLocalVideo>)
                                 << QStringList { "bit",     "frame",   "eFrame",  "rFrame",
                                                  "tBit",    "tFrame",  "quality", "eBit",
                                                  "eFrameW", "eFrameH", "eFrameC", "codecType" }
                                 << -1.0;
    // appState is left out here because it is text, and the loops over ownKeys expect numbers;
    // flatJson() adds it to the expected keys.
    QTest::newRow("remote video") << Factory(&make<WsDataRemoteVideo>)
                                  << QStringList { "rId",       "rRole",     "lRole",        "lId",
                                                   "aQuality",  "aNetDelay", "aJitterDelay", "aLoss",
                                                   "aChannels", "aSample",   "aRxBit",       "aTFrozen",
                                                   "aFrozen",   "vWidth",    "vHeight",      "vRxBit",
                                                   "vDFrame",   "vRFrame",   "vLoss",        "vStream",
                                                   "vTFrozen",  "vFrozen" }
                                  << -1.0;
}

void TestQualityRecords::flatJson()
{
    QFETCH(Factory, factory);
    QFETCH(QStringList, ownKeys);
    QFETCH(double, startValue);
    std::unique_ptr<WsDataBase> record(factory(4321));
    const QJsonObject json = record->toJson();

    QStringList expected = kBaseKeys + ownKeys;
    if (qobject_cast<WsDataRemoteVideo *>(record.get()))
        expected << "appState";
    // QJsonObject::keys() comes back sorted, so the expected list must be sorted too; "$os" then
    // stands first.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(json.keys(), expected); // never objectName
    QCOMPARE(json.value("id").toInt(), 4321);
    QCOMPARE(json.value("client_version").toString(), GetClientVersion());
    QCOMPARE(json.value("$os").toString(), GetOsVersionName());
    // Rests on the center that main() creates with 1.
    QCOMPARE(json.value("client").toString(), QString("student"));
    for (const QString &key : ownKeys) {
        QVERIFY2(json.value(key).isDouble(), qPrintable(key));
        QCOMPARE(json.value(key).toDouble(), startValue);
    }
    if (json.contains("appState"))
        QCOMPARE(json.value("appState"), QJsonValue(QString()));

    // The order of the properties is the record's field order.
    const QMetaObject *meta = record->metaObject();
    QStringList declared;
    // Starts at 1 because property 0 is QObject's own objectName.
    for (int i = 1; i < meta->propertyCount(); ++i)
        declared << meta->property(i).name();
    QCOMPARE(declared.mid(0, 4), kBaseKeys);
    // For the machine record this compares entries 4 to 9. Properties declared after the own keys
    // are not compared.
    QCOMPARE(declared.mid(4, ownKeys.size()), ownKeys);

    // Written fields come out as they were set.
    for (const QString &key : ownKeys)
        QVERIFY(record->setProperty(qPrintable(key), 12));
    for (const QString &key : ownKeys)
        QCOMPARE(record->toJson().value(key).toDouble(), 12.0);
}

void TestQualityRecords::teacherClient()
{
    // The record takes its client text from the application's current center: 0 gives teacher, 2
    // gives student. The center stays replaced for the tests that run after this one.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(0);
    QCOMPARE(WsDataLocalVideo(1).toJson().value("client").toString(), QString("teacher"));
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(2);
    QCOMPARE(WsDataLocalVideo(1).toJson().value("client").toString(), QString("student"));
}

void TestQualityRecords::ramText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("free");
    QTest::addColumn<double>("total");
    // The text holds used/total, while the record keeps the free part: 16.0 - 3.5 = 12.5.
    QTest::newRow("usage") << "RAM: 3.500/16.000 GB" << true << 12.5 << 16.0;
    QTest::newRow("full") << "RAM: 8.000/8.000 GB" << true << 0.0 << 8.0;
    // For unreadable text the expected numbers are the 1.0 and 2.0 that ramText() stores
    // beforehand, so a failed read must leave both fields alone.
    QTest::newRow("unknown") << "Unknown RAM" << false << 1.0 << 2.0;
    QTest::newRow("not numbers") << "RAM: a/b GB" << false << 1.0 << 2.0;
    QTest::newRow("three parts") << "RAM: 1/2/3 GB" << false << 1.0 << 2.0;
}

void TestQualityRecords::ramText()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(double, free);
    QFETCH(double, total);
    WsDataNetworkMachine machine(1);
    machine.RAML = 1.0; // from an earlier report
    machine.RAMT = 2.0;
    QCOMPARE(machine.setRamUsage(text), read);
    QCOMPARE(machine.RAML, free);
    QCOMPARE(machine.RAMT, total);
    QCOMPARE(machine.toJson().value("RAML").toDouble(), free);

    // The system's own memory text reads whenever it is known.
    WsDataNetworkMachine own(1);
    // The numbers depend on the machine running the test, so only their bounds are checked.
    const QString usage = GetRamUsage();
    QCOMPARE(own.setRamUsage(usage), usage != "Unknown RAM");
    if (usage != "Unknown RAM")
        QVERIFY(own.RAMT > 0 && own.RAML >= 0 && own.RAML <= own.RAMT);
}

void TestQualityRecords::videoRecordsOfAClass()
{
    WsDataAVQuality quality;
    QVERIFY(!quality.localVideo()); // no video report before the first local statistics
    // The call with an id creates the record, the one without only looks it up. A later id is
    // ignored: 99 returns the same record, still numbered 77.
    WsDataLocalVideo *local = quality.localVideo(77);
    QVERIFY(local);
    QCOMPARE(local->id, 77);
    QCOMPARE(quality.localVideo(99), local);
    // The holder is the QObject parent and deletes the record, so the test must not.
    QCOMPARE(local->parent(), &quality);

    QVERIFY(!quality.remoteVideo(5));
    // The arguments are the remote id, the remote role, the local role and the local id, as the
    // JSON checks below show. They count only at creation; the 9s of the second call change
    // nothing.
    WsDataRemoteVideo *remote = quality.remoteVideo(5, 1, 2, 77);
    remote->aQuality = 3; // audio statistics first
    QCOMPARE(quality.remoteVideo(5, 9, 9, 9), remote);
    const QJsonObject json = remote->toJson();
    QCOMPARE(json.value("id").toInt(), 5);
    // The remote id fills both id and rId.
    QCOMPARE(json.value("rId").toInt(), 5);
    QCOMPARE(json.value("rRole").toInt(), 1);
    QCOMPARE(json.value("lRole").toInt(), 2);
    QCOMPARE(json.value("lId").toInt(), 77);
    QCOMPARE(json.value("aQuality").toInt(), 3);
    QCOMPARE(json.value("vWidth").toInt(), -1); // no video statistics yet
    quality.remoteVideo(6, 1, 2, 77);
    QCOMPARE(quality.remoteVideos().keys(), QList<int>({ 5, 6 }));
}

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    TestApp app(argc, argv);
    // Must be set before the tests run, since flatJson() expects the student client from its first
    // row on.
    app.center = QSharedPointer<ZorvanDataCenter>::create(1);
    TestQualityRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quality_records.moc"
