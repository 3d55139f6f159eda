/*
 * Keeps the client's settings as one JSON document in memory and gives typed access to it. The
 * constructor loads the file into m_root; a setter takes the lock, changes the document through
 * root() and ends with save(), while a getter checks a member's type and falls back to a default
 * when it is missing or of another type. The account record passes through m_protector on its way
 * in and out. The first-install flag is not part of the document: IsFirstLogin() raises it in a
 * process-wide atomic, which isFirstInstall() reads or changes.
 */
#include "common/CConfigManager.h"

#include "common/ClientLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace {
// Set when the settings hold no first_login (a new installation); read and
// cleared by the account manager and the sign-in views.
std::atomic<bool> g_firstInstall { false };

// The setter and the getter of the web profile share this name; changing it would cut off the
// strings already stored.
const char kWebProfile[] = "web_profile";

// True only when record is an object whose class_room_id is a string equal to room. A null record,
// as in a new file, gives false: the setters then start a new record and the getters report
// nothing. The isObject() test has to come first, since jsoncpp refuses isMember() on a value such
// as a number.
bool sameRoom(const Json::Value &record, const QString &room)
{
    return record.isObject() && record.isMember("class_room_id") && record["class_room_id"].isString()
        && QString::fromStdString(record["class_room_id"].asString()) == room;
}

// A list member that can be read (absent or null reads as empty).
bool isList(const Json::Value &v)
{
    return v.isArray() || v.isNull();
}

// The type is tested before the conversion because jsoncpp's asInt() throws on a value such as a
// string. boolOr and stringOr follow the same pattern.
int intOr(const Json::Value &v, int fallback)
{
    return v.isInt() ? v.asInt() : fallback;
}

bool boolOr(const Json::Value &v, bool fallback)
{
    return v.isBool() ? v.asBool() : fallback;
}

QString stringOr(const Json::Value &v)
{
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

// jsoncpp holds strings as bytes, and the readers decode them as UTF-8 with fromStdString(), so
// values and keys must be encoded the same way here.
std::string utf8(const QString &s)
{
    return s.toUtf8().toStdString();
}

QVariantList toVariantList(const std::vector<int> &values)
{
    QVariantList list;
    list.reserve(int(values.size()));
    for (int value : values)
        list.append(value);
    return list;
}

// A member that holds an object of names: nullptr when it is missing or no object.
const Json::Value *objectMember(const Json::Value &parent, const char *name)
{
    if (!parent.isMember(name) || !parent[name].isObject())
        return nullptr;
    // Points into the document, so the caller must hold m_mutex for as long as it uses the result.
    // The const access adds no member.
    return &parent[name];
}

// The same member for writing, made an empty object when it is no object.
Json::Value &writableObjectMember(Json::Value &parent, const char *name)
{
    // The non-const operator[] adds a missing member as null, which the test below turns into an
    // object. A member of another type, for example the number 5, is replaced and its old value is
    // lost.
    Json::Value &member = parent[name];
    if (!member.isObject())
        member = Json::Value(Json::objectValue);
    return member;
}
} // namespace

// The path is computed on the first call, so the QCoreApplication object must exist by then. This
// instance is never deleted and its destructor never saves, which is why each setter has to save
// for itself.
CConfigManager *CConfigManager::GetInstance()
{
    // A function-local static: its first creation is safe on any thread.
    static CConfigManager *instance = new CConfigManager(QCoreApplication::applicationDirPath()
                                                         + QStringLiteral("/TovrelStudent.config"));
    return instance;
}

CConfigManager::CConfigManager(const QString &filePath, const QString &keyFile)
    : m_filePath(filePath)
    , m_protector(keyFile)
{
    load();
}

// The last save also writes what getters changed without saving, such as the null members that
// readAddedString() adds.
CConfigManager::~CConfigManager()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    save();
}

void CConfigManager::load()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QFile file(m_filePath);
    // Without a file m_root stays null; root() makes it an empty object on first use, and the
    // getters give their defaults.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QByteArray text = file.readAll();
    file.close();
    // What the parser read stands even when the text does not parse; root()
    // replaces anything that is not an object.
    Json::Reader reader;
    try {
        // The last argument keeps the comments found in the file, so that StyledWriter can write
        // them back.
        reader.parse(text.constData(), text.constData() + text.size(), m_root, true);
    } catch (const std::exception &e) {
        // jsoncpp throws (Json::RuntimeError "Exceeded stackLimit") on nesting
        // beyond its limit: such a text is unreadable, and the half-built
        // document is dropped for the defaults.
        m_root = Json::Value();
        LOG_WARN("[CLIENT] the settings file cannot be read, the defaults are used: %s", e.what());
    }
}

bool CConfigManager::save()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Json::StyledWriter writer;
    // StyledWriter ends the document with a line end of its own.
    const QByteArray text = QByteArray::fromStdString(writer.write(root()));
    QSaveFile file(m_filePath);
    // The explicit flush matters: Qt's commit() flushes its write buffer
    // without looking at the result and would put a cut-off file (a full
    // disk) in place of the good one. Without a commit the old file stays.
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(text) == text.size()
        && file.flush() && file.commit();
    if (saved)
        return true;
    // The change stays in memory until the process ends. The system's reason
    // only: the document holds the account record.
    const QString reason = file.errorString();
    LOG_WARN("[CLIENT] the settings could not be saved to %s: %s", m_filePath.toUtf8().constData(),
             reason.toUtf8().constData());
    // A directly connected receiver runs inside this call. If it calls a setter, that leads back
    // into save() and, while the disk stays full, to this signal again.
    emit saveFailed(reason);
    return false;
}

// Access by name fails in jsoncpp on an array or a number, so the accessors reach the document
// through here and not through m_root.
Json::Value &CConfigManager::root()
{
    if (!m_root.isObject())
        m_root = Json::Value(Json::objectValue);
    return m_root;
}

// Changes the document when the key is absent, so the caller must hold m_mutex even for a read.
// The added null reaches the file with the next save; readAddedInt() works the same way.
QString CConfigManager::readAddedString(const char *key)
{
    return stringOr(root()[key]);
}

int CConfigManager::readAddedInt(const char *key)
{
    return intOr(root()[key], 0);
}

// An empty record skips protect(), so the member stays in the file as an empty string.
void CConfigManager::ClearAccountInfo()
{
    SetAccountInfo(QString());
}

void CConfigManager::SetAccountInfo(QString sUserInfo)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QString stored;
    // A record that cannot be protected is not written in clear: the file
    // then holds no account and the user signs in again next time.
    if (!sUserInfo.isEmpty() && !m_protector.protect(sUserInfo, stored))
        LOG_WARN("[CLIENT] the account information could not be protected and is not stored");
    root()["userinfo"] = utf8(stored);
    save();
}

// Opens a protected record, or takes a plain one as it stands. The result only tells whether
// sUserInfo holds text at the end.
bool CConfigManager::GetAccountInfo(QString &sUserInfo)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const QString stored = readAddedString("userinfo");
    if (CUserDataProtector::isProtected(stored)) {
        if (!m_protector.unprotect(stored, sUserInfo))
            LOG_WARN("[CLIENT] the stored account information cannot be opened by this user");
    } else {
        sUserInfo = stored;
        // If protect() fails, the plain text is still returned and the document is left as it was,
        // so the next read tries again.
        QString sealed;
        // A plain record from an older file: protect it now.
        if (!stored.isEmpty() && m_protector.protect(stored, sealed)) {
            root()["userinfo"] = utf8(sealed);
            save();
        }
    }
    LOG_INFO("[CLIENT] GetAccountInfo: the account information was read");
    return !sUserInfo.isEmpty();
}

void CConfigManager::SetLastEquipInfo(QString sMac, QString sCamera, QString sSpeaker, QString sMicrophone)
{
    // One lock and one save cover all four names, so a reader on another thread cannot see a mix
    // of the old and the new set.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Json::Value &r = root();
    r["equip_mac"] = utf8(sMac);
    r["equip_camera"] = utf8(sCamera);
    r["equip_speaker"] = utf8(sSpeaker);
    r["equip_microphone"] = utf8(sMicrophone);
    save();
}

void CConfigManager::GetLastEquipInfo(QString &sMac, QString &sCamera, QString &sSpeaker,
                                      QString &sMicrophone)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    sMac = readAddedString("equip_mac");
    sCamera = readAddedString("equip_camera");
    sSpeaker = readAddedString("equip_speaker");
    sMicrophone = readAddedString("equip_microphone");
}

void CConfigManager::SetShowMuteGuide(int nMute)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    root()["mute_guide"] = nMute;
    save();
}

// Gives 0 when the member is absent or no number.
int CConfigManager::GetShowMuteGuide()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return readAddedInt("mute_guide");
}

// The record lists the muted users of one room, and bAudioEnable true takes a user off it. With
// users 7 and 9 stored, (room, 7, true) leaves 9, and then (room, 8, false) gives 9 and 8. Muting
// a listed user or unmuting an unlisted one changes nothing. A call for another room drops the old
// list.
void CConfigManager::SetMuteUser(QString sClassRoom, int nUserId, bool bAudioEnable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Json::Value &r = root();
    if (!sameRoom(r["mute_info"], sClassRoom)) {
        // Only one class room is remembered.
        Json::Value info(Json::objectValue);
        info["class_room_id"] = utf8(sClassRoom);
        if (bAudioEnable) {
            // Null counts as an empty list in isList(), has size 0, and becomes an array on the
            // first append().
            info["users"] = Json::Value(Json::nullValue);
        } else {
            info["users"] = Json::Value(Json::arrayValue);
            info["users"].append(nUserId);
        }
        r["mute_info"] = info;
    } else if (r["mute_info"].isMember("users") && isList(r["mute_info"]["users"])) {
        Json::Value &users = r["mute_info"]["users"];
        // The size stands for "not found", since no index reaches it; both branches below test
        // against it.
        Json::ArrayIndex found = users.size();
        for (Json::ArrayIndex i = 0; i < users.size(); ++i) {
            if (users[i].isInt() && users[i].asInt() == nUserId) {
                found = i;
                break;
            }
        }
        if (found < users.size() && bAudioEnable) {
            Json::Value removed;
            users.removeIndex(found, &removed);
        } else if (found == users.size() && !bAudioEnable) {
            users.append(nUserId);
        }
    }
    save();
}

// Appends to users without clearing it, so a caller that wants only this room's ids passes an
// empty vector. For a room other than the stored one nothing is added.
void CConfigManager::GetMuteUser(QString sClassRoom, std::vector<int> &users)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    const Json::Value &info = r["mute_info"];
    if (!sameRoom(info, sClassRoom) || !info.isMember("users") || !isList(info["users"]))
        return;
    for (const Json::Value &user : info["users"]) {
        if (user.isInt())
            users.push_back(user.asInt());
    }
}

// Takes no lock of its own: GetMuteUser() copies the ids under the lock, and the search runs on
// the local copy.
bool CConfigManager::IsUserMuted(QString sClassRoom, int nUserId)
{
    std::vector<int> users;
    GetMuteUser(sClassRoom, users);
    return std::find(users.begin(), users.end(), nUserId) != users.end();
}

// Unlike the mute list, each entry carries its own flag and stays when the video is enabled again.
// In a new room, (7, true) stores 7 as enabled; (8, false) adds 8 as disabled; (8, true) only
// flips the flag of 8; (9, true) adds nothing.
void CConfigManager::SetLocalVideoStatus(QString sClassRoom, int nUserId, bool bAudioEnable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Json::Value &r = root();
    if (!sameRoom(r["localvideo_info"], sClassRoom)) {
        Json::Value entry(Json::objectValue);
        entry["userId"] = nUserId;
        entry["enable"] = bAudioEnable;
        Json::Value info(Json::objectValue);
        info["class_room_id"] = utf8(sClassRoom);
        info["users"] = Json::Value(Json::arrayValue);
        info["users"].append(entry);
        r["localvideo_info"] = info;
    } else if (r["localvideo_info"].isMember("users") && isList(r["localvideo_info"]["users"])) {
        Json::Value &users = r["localvideo_info"]["users"];
        bool found = false;
        for (Json::Value &entry : users) {
            const Json::Value &e = entry; // const access adds no member
            if (e.isObject() && e["userId"].isInt() && e["userId"].asInt() == nUserId) {
                entry["enable"] = bAudioEnable;
                found = true;
                break;
            }
        }
        // A user without an entry already counts as enabled, so only disabling needs a new one.
        if (!found && !bAudioEnable) {
            Json::Value entry(Json::objectValue);
            entry["userId"] = nUserId;
            entry["enable"] = false;
            users.append(entry);
        }
    }
    save();
}

void CConfigManager::GetLocalVideoDisabledUser(QString sClassRoom, std::vector<int> &users)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    const Json::Value &info = r["localvideo_info"];
    if (!sameRoom(info, sClassRoom) || !info.isMember("users") || !isList(info["users"]))
        return;
    for (const Json::Value &entry : info["users"]) {
        // An entry without a usable enable flag counts as enabled and is left out.
        if (entry.isObject() && entry["userId"].isInt() && !boolOr(entry["enable"], true))
            users.push_back(entry["userId"].asInt());
    }
}

bool CConfigManager::IsLocalVideoDisabled(QString sClassRoom, int nUserId)
{
    std::vector<int> users;
    GetLocalVideoDisabledUser(sClassRoom, users);
    return std::find(users.begin(), users.end(), nUserId) != users.end();
}

// Looks only for an entry and ignores its enable flag. After a user is disabled and enabled again
// in the same room, this still returns true while IsLocalVideoDisabled() returns false.
bool CConfigManager::IsLowDeviceVideoMuted(QString sClassRoom, int nUserId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    const Json::Value &info = r["localvideo_info"];
    if (!sameRoom(info, sClassRoom) || !info.isMember("users") || !isList(info["users"]))
        return false;
    for (const Json::Value &entry : info["users"]) {
        if (entry.isObject() && entry["userId"].isInt() && entry["userId"].asInt() == nUserId)
            return true;
    }
    return false;
}

void CConfigManager::SetGuideVideoPlayCount(int nCount)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    root()["guide_video_play_count"] = nCount;
    save();
}

int CConfigManager::GetGuideVideoPlayCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return readAddedInt("guide_video_play_count");
}

bool CConfigManager::IsGuideVideoPlayed()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return boolOr(root()["guide_video_played"], false);
}

void CConfigManager::SetGuideVideoPlayed(bool bPlayed)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    root()["guide_video_played"] = bPlayed;
    save();
}

// Gives callers a form without an argument; it stores true.
void CConfigManager::SetGuideVideoPlayed()
{
    SetGuideVideoPlayed(true);
}

void CConfigManager::SetWindowState(Qt::WindowState windowState)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    root()["window_state"] = int(windowState);
    save();
}

Qt::WindowState CConfigManager::GetWindowState()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    // The fallback 0 is Qt::WindowNoState, the normal window.
    return Qt::WindowState(r.isMember("window_state") ? intOr(r["window_state"], 0) : 0);
}

// More than a read: when the member is missing or no boolean, it also raises the first-install
// flag and returns true. It saves nothing, so this repeats on each call until SetFirstLogin()
// stores a value.
bool CConfigManager::IsFirstLogin()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    if (r.isMember("first_login") && r["first_login"].isBool())
        return r["first_login"].asBool();
    g_firstInstall = true;
    return true;
}

void CConfigManager::SetFirstLogin(bool bFirst)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    root()["first_login"] = bFirst;
    save();
}

void CConfigManager::SetFirstLogin()
{
    SetFirstLogin(true);
}

bool CConfigManager::GetStageAnimation(QString key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value *anim = objectMember(root(), "stage_animation");
    if (!anim)
        return false;
    const std::string k = utf8(key);
    return anim->isMember(k) && boolOr((*anim)[k], false);
}

// Only ever sets a key to true; a key that was never set reads as false.
void CConfigManager::SetStageAnimation(QString key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    writableObjectMember(root(), "stage_animation")[utf8(key)] = true;
    save();
}

void CConfigManager::SetWebProfileString(QString sKey, QString sValue)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    writableObjectMember(root(), kWebProfile)[utf8(sKey)] = utf8(sValue);
    save();
}

QString CConfigManager::GetWebProfileString(QString sKey)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value *profile = objectMember(root(), kWebProfile);
    if (!profile)
        return QString();
    const std::string k = utf8(sKey);
    return profile->isMember(k) ? stringOr((*profile)[k]) : QString();
}

bool CConfigManager::IsFirstReviewNavbar()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    return r.isMember("first_reviewNavbar") ? boolOr(r["first_reviewNavbar"], true) : true;
}

void CConfigManager::SetFirstReviewNavbar(bool bFirst)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    root()["first_reviewNavbar"] = bFirst;
    save();
}

// Stores false, while the forms without an argument of SetFirstLogin() and SetGuideVideoPlayed()
// store true. IsFirstReviewNavbar() returns true until this is called.
void CConfigManager::SetFirstReviewNavbar()
{
    SetFirstReviewNavbar(false);
}

void CConfigManager::SetLastAdShowTime(qlonglong lastTime)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The cast names jsoncpp's own 64-bit type, because qlonglong can be a different type of the
    // same size and the choice of constructor would then be ambiguous.
    root()["adLastShowTime"] = Json::Int64(lastTime);
    save();
}

qlonglong CConfigManager::GetLastAdShowTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    if (!r.isMember("adLastShowTime") || !r["adLastShowTime"].isInt64())
        return 0;
    return r["adLastShowTime"].asInt64();
}

// False only when the stored record names this very id and its enable flag is false; everything
// else counts as enabled.
bool CConfigManager::IsAdEnable(int adId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value *adConfig = objectMember(root(), "adConfig");
    if (!adConfig)
        return true;
    const Json::Value &ad = *adConfig;
    if (ad.isMember("id") && ad["id"].isInt() && ad["id"].asInt() == adId)
        return ad.isMember("enable") ? boolOr(ad["enable"], true) : true;
    return true;
}

// Only one ad is remembered. After EnableAd(3, false) and EnableAd(5, false) the record names 5,
// and IsAdEnable(3) returns true again.
void CConfigManager::EnableAd(int adId, bool enabled)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Json::Value ad(Json::objectValue);
    ad["id"] = adId;
    ad["enable"] = enabled;
    root()["adConfig"] = ad;
    save();
}

bool CConfigManager::IsShadowEnable()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value &r = root();
    return r.isMember("shadow_enable") ? boolOr(r["shadow_enable"], false) : false;
}

void CConfigManager::SetShadowEnable(bool enable)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    root()["shadow_enable"] = enable;
    save();
}

// Holds one address per host; a second call for the same host replaces the first.
void CConfigManager::SetResolveIp(QString host, QString sIp)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    writableObjectMember(root(), "resolveIpList")[utf8(host)] = utf8(sIp);
    save();
}

// Returns a text built under the lock, so the worker thread can use it after the lock is released.
// It is an empty JSON object when no list is stored.
std::string CConfigManager::GetResolveIp()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Json::Value *list = objectMember(root(), "resolveIpList");
    if (!list)
        return "{}";
    Json::StyledWriter writer;
    return writer.write(*list);
}

// QML cannot receive a value through a QString reference, so this form returns it; an empty string
// stands for failure too.
QString CConfigManager::GetAccountInfo()
{
    QString info;
    GetAccountInfo(info);
    return info;
}

QVariantMap CConfigManager::GetLastEquipInfo()
{
    QString mac, camera, speaker, microphone;
    GetLastEquipInfo(mac, camera, speaker, microphone);
    return { { QStringLiteral("mac"), mac },
             { QStringLiteral("camera"), camera },
             { QStringLiteral("speaker"), speaker },
             { QStringLiteral("microphone"), microphone } };
}

QVariantList CConfigManager::GetMuteUser(QString sClassRoom)
{
    std::vector<int> users;
    GetMuteUser(sClassRoom, users);
    return toVariantList(users);
}

QVariantList CConfigManager::GetLocalVideoDisabledUser(QString sClassRoom)
{
    std::vector<int> users;
    GetLocalVideoDisabledUser(sClassRoom, users);
    return toVariantList(users);
}

QString CConfigManager::GetResolveIpList()
{
    return QString::fromStdString(GetResolveIp());
}

// A negative flag only reads, 0 clears and a positive one sets; the result is the value after
// that. The flag is atomic and shared by all stores in the process, so m_mutex is not needed.
bool CConfigManager::isFirstInstall(int flag)
{
    if (flag >= 0)
        g_firstInstall = flag != 0;
    return g_firstInstall;
}

bool CConfigManager::isFirstInstall()
{
    return isFirstInstall(-1);
}
