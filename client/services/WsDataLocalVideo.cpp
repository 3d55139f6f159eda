/*
 * Passes the id on; the statistics keep their -1 defaults.
 */
#include "services/WsDataLocalVideo.h"

WsDataLocalVideo::WsDataLocalVideo(int recordId)
    : WsDataBase(recordId)
{
}
