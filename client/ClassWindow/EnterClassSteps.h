#pragma once

#include <QtGlobal>

// Step timings of one attempt to enter a class, in milliseconds of the
// attempt's timer. An open step holds its mark; closing it stores the time
// since the mark. The two time stamps are server times.
struct EnterClassSteps
{
    int classroomInfo = 0;
    int downloadCourseware = 0;
    int initBrowser = 0;
    int initCourseware = 0;
    int classToken = 0;
    int classState = 0;
    int joinAgoraChannel = 0;
    qint64 coursewareLoadedTime = 0;
    qint64 joinAgoraTime = 0;

    static void open(int &step, qint64 now) { step = int(now); }
    static void close(int &step, qint64 now) { step = int(now) - step; }
};
