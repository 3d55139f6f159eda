#pragma once

#include <QMetaType>
#include <QString>

// Server-driven switches and values of the client. Every field has a built-in
// default so the client runs sensibly before and without the server's answer.
// A plain copyable value: a copy is a snapshot.
struct ZorvanServerTriggers
{
    // Address at which a teacher is asked to get in touch: the default and
    // the fallback of `email`.`teacherEmail`.
    static const char *const DefaultTeacherEmail;

    // network
    bool networkUpload = true;
    bool networkShow = true;
    bool networkZeroBad = true;
    float factorA = 0.2f;
    float factorB = 0.8f;
    float factorQ = 3.0f;
    int networkPeriod = 10;
    // guide
    QString guideVideo;
    QString guidePlay;
    bool guideShow = false;
    // preview
    bool previewShow = false;
    // noise: 0 none, 1 the Twirling processor, 2 the Elevoc processor
    int selectNoiseHandler = 0;
    bool winTeacherShow = false;
    bool winStudentShow = false;
    bool nsEnable = true;
    float noiseTwirlingConfig = -15.0f;
    float noiseElevocConfig = 0.85f;
    // lowMic (intervals in ms)
    bool lowMicDetectEnable = false;
    int lowMicThreshold = 25;
    int lowMicInterval = 30000;
    int nonMicThreshold = 0;
    int nonMicInterval = 60000;
    // interactiveGames
    bool winInteractive = false;
    bool winGame = false;
    // dataCollection
    bool netMachine = false;
    bool videoQuality = false;
    double netMachineInterval = 0.0;
    double videoQualityInterval = 0.0;
    // othersMicVolume (0-100)
    int upStageMicVolume = 100;
    int downStageMicVolume = 50;
    // reminder: the whole group object as indented JSON text
    QString reminder;
    // email
    QString teacherEmail = QString::fromLatin1(DefaultTeacherEmail);
    // ardMath: the partner-brand entries of the lobby
    QString floatWinImgUrl;
    QString buttonBannerUrl;
    QString popupImgUrl;
    QString popupUrl;

    // Reads a triggers text into this record. A group the text lacks keeps
    // its values; in a present group every member is overwritten, a missing
    // or mistyped one with its fallback. Text that is not a JSON object
    // changes nothing.
    void fromJson(const QString &text);
};

Q_DECLARE_METATYPE(ZorvanServerTriggers)
