/*
 * Creates the services shared by the client programs and takes them down again. QApplication comes
 * up first, then the QML resources, language table, theme manager and log service; at the end the
 * analytics pipeline stops before any of these is released. The virtual operations do nothing or
 * return null here, so shared code has to cope with a missing data center.
 */
#include "common/CorvaleAppBase.h"

#include "ThemeManager/ThemeManager.h"
#include "common/CGlobalLanguage.h"
#include "common/CLogWarpper.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordCommonData.h"
#include "services/analytics/KXActionRecordManager.h"

#include "TovrelQmlResources.h"
#include "VdFonts.h"

#include <QDateTime>

// The font set-up is evaluated as an argument of the base constructor, so it takes effect before
// QApplication starts.
CorvaleAppBase::CorvaleAppBase(int &argc, char **argv)
    : QApplication(VdFonts::withProgramFontConfig(argc), argv)
    , m_startTime(QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz")))
{
    initTovrelQmlResources();
    m_globalLanguage = new CGlobalLanguage;
    m_themeManager = QSharedPointer<ThemeManager>::create();
    m_logWarpper = QSharedPointer<CLogWarpper>::create(1);
    // Analytics events are built on many threads; the screen is read here.
    KXActionRecordCommonData::readScreenFacts();
}

CorvaleAppBase::~CorvaleAppBase()
{
    // The exit path: the analytics queue reaches its file and the analytics
    // thread ends while the application object still exists.
    KXActionRecordManager::stop();
    m_logWarpper.reset();
    m_themeManager.reset();
    delete m_globalLanguage;
}

CorvaleAppBase *CorvaleAppBase::instance()
{
    // Also null while no application object exists, since the cast passes null through.
    return qobject_cast<CorvaleAppBase *>(QCoreApplication::instance());
}

QString CorvaleAppBase::startTime() const
{
    return m_startTime;
}

CGlobalLanguage *CorvaleAppBase::globalLanguage() const
{
    return m_globalLanguage;
}

QSharedPointer<ThemeManager> CorvaleAppBase::themeManager() const
{
    return m_themeManager;
}

QSharedPointer<CLogWarpper> CorvaleAppBase::logWarpper() const
{
    return m_logWarpper;
}

void CorvaleAppBase::runLogUpload() { }

void CorvaleAppBase::recordCrash(QString reportName, QString appName, QString userId)
{
    Q_UNUSED(reportName)
    Q_UNUSED(appName)
    Q_UNUSED(userId)
}

QSharedPointer<ZorvanDataCenter> CorvaleAppBase::dataCenter()
{
    return {};
}
