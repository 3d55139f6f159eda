#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One address of a downloadable file with the low-speed limits handed to the
// resumable download for it.
struct DownloadUrl
{
    QString url;
    int frequency = 10; // low-speed time in seconds
    int minSpeed = 500; // KiB/s; the transfer is given minSpeed * 1024 bytes/s
};

// What is known about one downloadable file: its MD5 (lower-case hex; also the
// resume key and the name of the extraction marker) and the addresses tried in
// order until one gives a matching file.
struct DownloadSource
{
    QString md5;
    QList<DownloadUrl> urls;

    // Replaces every field from the JSON text of one object. Members of the
    // wrong JSON type read as empty or 0; an address without "frequency" or
    // "minSpeed" stores 0 there, so the download applies its own limits.
    void fromJson(const QString &text);
    void fromJsonObject(const QJsonObject &object);
};

Q_DECLARE_METATYPE(DownloadSource)
