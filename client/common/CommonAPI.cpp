#include "common/CommonAPI.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Code page 936 is GBK; GB18030 is its superset where GBK is missing.
QTextCodec *codePage936()
{
    static QTextCodec *const codec = [] {
        QTextCodec *c = QTextCodec::codecForName("GBK");
        return c ? c : QTextCodec::codecForName("GB18030");
    }();
    return codec;
}

QString fromWide(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

namespace CommonAPI {

std::wstring Utf8ToWide(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    return QString::fromUtf8(text.data(), static_cast<int>(text.size())).toStdWString();
}

std::string WideToUtf8(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    return fromWide(text).toUtf8().toStdString();
}

std::wstring MultiByteToWide(const std::string &text)
{
    QTextCodec *codec = codePage936();
    if (text.empty() || !codec)
        return std::wstring();
    return codec->toUnicode(text.data(), static_cast<int>(text.size())).toStdWString();
}

std::string WideToMultiByte(const std::wstring &text)
{
    QTextCodec *codec = codePage936();
    if (text.empty() || !codec)
        return std::string();
    return codec->fromUnicode(fromWide(text)).toStdString();
}

void CreateDirectories(const std::wstring &path)
{
    QByteArray local = fromWide(path).replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8();
    int slash = local.indexOf('/');
    if (slash < 0)
        return;
    if (slash == 0)
        slash = local.indexOf('/', 1);
    while (slash > 0) {
        const QByteArray prefix = local.left(slash + 1);
        if (::access(prefix.constData(), F_OK) != 0)
            ::mkdir(prefix.constData(), 0777); // a failure shows when the folder is used
        slash = local.indexOf('/', slash + 1);
    }
}

} // namespace CommonAPI
