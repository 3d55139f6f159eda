/*
 * Passes the id on; rId stays -1 until assigned separately.
 */
#include "services/WsDataRemoteVideo.h"

WsDataRemoteVideo::WsDataRemoteVideo(int recordId)
    : WsDataBase(recordId)
{
}
