// The in-class voice recording: the page asks for a recording of a given
// length, the voice recorder writes it, the worker uploads it for scoring and
// the page gets the score.
//
// Recordings go to a private folder of the user's cache, each in a file of
// its own made there exclusively, and are deleted once their answer is in;
// what an earlier run left behind is removed when the window is made.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "common/ClientLog.h"
#include "common/CommonFunc.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
const char *const kRecordSuffix = ".wav";

// A new empty file of its own in the folder; empty when none could be made.
QString newRecordFile(const QString &folder)
{
    QTemporaryFile file(folder + QStringLiteral("/record-XXXXXX") + QLatin1String(kRecordSuffix));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}
} // namespace

QString CCourvaleClassWindow::recordFolder()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/recordings");
    if (!QDir().mkpath(folder))
        LOG_ERROR("[CLIENT] the recording folder cannot be made: %s", folder.toUtf8().constData());
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

void CCourvaleClassWindow::initPageServices()
{
    if (AsyncTask *worker = ClassroomDoorKeeper::GetInstance()->worker())
        connect(worker, &AsyncTask::responseClassRecordScore, this,
                &CCourvaleClassWindow::onResponseClassRecordScore);
    connect(&m_noticeTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onNoticeEnd);
    const QDir folder(recordFolder());
    for (const QString &name : folder.entryList({ QStringLiteral("*") + QLatin1String(kRecordSuffix) },
                                                QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

void CCourvaleClassWindow::removeRecordFile(const QString &file)
{
    if (!file.isEmpty() && QFile::exists(file) && !QFile::remove(file))
        LOG_ERROR("[CLIENT] recording not removed: %s", file.toUtf8().constData());
}

void CCourvaleClassWindow::onWebStartRecord(const QVariantList &arguments)
{
    LOG_INFO("[CLIENT] onWebStartRecord");
    if (arguments.size() != 1 || arguments.at(0).type() != QVariant::String)
        return;
    const QString text = arguments.at(0).toString();
    LOG_INFO("[CLIENT] onWebStartRecord message:%s", text.toUtf8().constData());
    const QJsonObject request = CommonFunc::jsonObjectFromString(text);
    m_nRecordId = request.value(QStringLiteral("id")).toInt();
    m_nRecordType = request.value(QStringLiteral("type")).toInt();
    m_sRecordContent = request.value(QStringLiteral("content")).toString();
    const int seconds = request.value(QStringLiteral("seconds")).toInt();

    // A recording still under way is abandoned by the recorder for the new
    // one and never scored: its file goes.
    const QString abandoned = m_bRecording ? m_sRecordFile : QString();
    m_sRecordFile = newRecordFile(recordFolder());
    if (m_sRecordFile.isEmpty() || !m_pAudioRecorder) {
        // Nowhere to record: answered as the recorder answers a missing
        // device, so the page still gets its score.
        LOG_ERROR("[CLIENT] no file or recorder for the recording");
        onStopRecord(kxAudio::Audio_ErrorCode_ResourceError, 0);
        return;
    }

    AudioRecordInfo info;
    info.strAudioFilePath = m_sRecordFile.toStdString();
    info.uMaxRecordTime = uint32_t(qMax(0, seconds)) * 1000u;
    info.uChannelCount = 1;
    info.uSampleRate = 16000;
    info.uBitRate = 16;
    info.bLevelAndAutoStop = false;
    m_bRecording = true;
    // A failure (no device, a bad record) leaves one under way running.
    if (m_pAudioRecorder->startRecord(info) == kxAudio::Audio_ErrorCode_NoError)
        removeRecordFile(abandoned);
}

void CCourvaleClassWindow::onStartRecord(unsigned int maxRecordTime)
{
    LOG_INFO("[CLIENT] onStartRecord maxtime:%d", int(maxRecordTime));
}

void CCourvaleClassWindow::onStopRecord(kxAudio::ErrorCode code, unsigned int uTotalTime)
{
    LOG_INFO("[CLIENT] onStopRecord code:%d uTotalTime:%d", int(code), int(uTotalTime));
    m_bRecording = false;
    m_pendingRecordFiles.append(m_sRecordFile);
    emit signalGetClassRecordScore(m_sClassroomId, m_sRecordContent, m_nRecordType, m_nRecordId,
                                   m_sRecordFile);
}

void CCourvaleClassWindow::onAudioLogging(const std::string &text)
{
    LOG_INFO("[CLIENT] onAudioLogging:%s", text.c_str());
}

void CCourvaleClassWindow::onVolumePercentValue(double dValue)
{
    LOG_DEBUG("[CLIENT] onVolumePercentValue dValue:%f ", dValue);
}

void CCourvaleClassWindow::onResponseClassRecordScore(int code, QString, QString result)
{
    LOG_INFO("[CLIENT] onResponseClassRecordScore code:%d  result:%s ", code, result.toUtf8().constData());
    // The worker answers in the order of the requests.
    if (!m_pendingRecordFiles.isEmpty())
        removeRecordFile(m_pendingRecordFiles.takeFirst());

    int score = 10;
    QString id = QString::number(m_nRecordId);
    if (code == 0) {
        const QJsonObject answer = CommonFunc::jsonObjectFromString(result);
        score = int(qBound(-1e9, answer.value(QStringLiteral("score")).toDouble(10), 1e9));
        id = answer.value(QStringLiteral("id")).toString();
    }
    const QJsonObject value { { QStringLiteral("score"), score }, { QStringLiteral("id"), id } };
    sendPageEvent("RecordScore", CommonFunc::jsonObjectToString(value));
}
