#pragma once

#include "services/WsDataBase.h"

// The student's outgoing video ("localVideoStats"): the RTC engine's local
// video statistics field by field; -1 until the first statistics arrive.
class WsDataLocalVideo : public WsDataBase
{
    Q_OBJECT
    Q_PROPERTY(int bit MEMBER bit)
    Q_PROPERTY(int frame MEMBER frame)
    Q_PROPERTY(int eFrame MEMBER eFrame)
    Q_PROPERTY(int rFrame MEMBER rFrame)
    Q_PROPERTY(int tBit MEMBER tBit)
    Q_PROPERTY(int tFrame MEMBER tFrame)
    Q_PROPERTY(int quality MEMBER quality)
    Q_PROPERTY(int eBit MEMBER eBit)
    Q_PROPERTY(int eFrameW MEMBER eFrameW)
    Q_PROPERTY(int eFrameH MEMBER eFrameH)
    Q_PROPERTY(int eFrameC MEMBER eFrameC)
    Q_PROPERTY(int codecType MEMBER codecType)
public:
    explicit WsDataLocalVideo(int id);

    int bit = -1; // sent bitrate
    int frame = -1; // sent frame rate
    int eFrame = -1; // encoder output frame rate
    int rFrame = -1; // renderer output frame rate
    int tBit = -1; // target bitrate
    int tFrame = -1; // target frame rate
    int quality = -1; // quality adaptation indication
    int eBit = -1; // encoded bitrate
    int eFrameW = -1; // encoded frame width
    int eFrameH = -1; // encoded frame height
    int eFrameC = -1; // encoded frame count
    int codecType = -1; // codec type
};
